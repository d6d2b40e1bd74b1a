#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TElidedLabel;
class TWebCopy;

// The progress dialog of a transfer: the file under way, where it comes from and goes to, its
// bytes, the percentage of the whole run, the rate of the last seconds and the remaining time,
// and a cancel button. It stays on top of its parent window; its texts come from the component.
class TWebCopyDialog : public QDialog {
    Q_OBJECT
public:
    // `cancelText` is the caption of the cancel button.
    TWebCopyDialog(TWebCopy& copy, const QString& cancelText, QWidget* parent);

    // Takes the sizes of the component's items; call before the run starts.
    void Begin();
    void FileStarted(int item);
    void Progress(int item, std::int64_t done, std::int64_t total);
    void FileDone(int item);
    // Shows the completed text; the caller closes the dialog.
    void Completed();

    QPushButton* CancelButton() const { return Cancel; }

protected:
    void reject() override;

private:
    void ShowTotals(std::int64_t currentDone);

    TWebCopy& Copy;
    TElidedLabel* Heading;
    TElidedLabel* FileName;
    TElidedLabel* From;
    TElidedLabel* To;
    QLabel* Bytes;
    QLabel* Rate;
    QLabel* TimeLeft;
    QLabel* FilesLeft;
    QProgressBar* Bar;
    QPushButton* Cancel;
    QElapsedTimer Clock;
    QTimer* Refresh;
    // The bytes of the file under way shown last.
    std::int64_t CurrentDone = 0;
    // Bytes done at the moments shown during the last seconds, for the current rate.
    struct TSample {
        qint64 Ms;
        std::int64_t Done;
    };
    std::deque<TSample> Samples;
    std::vector<std::int64_t> Sizes;
    std::int64_t TotalBytes = 0;
    std::int64_t FinishedBytes = 0;
    int FilesDone = 0;
};
