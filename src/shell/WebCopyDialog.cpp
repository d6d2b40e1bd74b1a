#include "shell/WebCopyDialog.h"

#include "transfer/WebCopy.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QString FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return Q(slash == std::string::npos ? std::string() : path.substr(0, slash));
}

QString NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return Q(slash == std::string::npos ? path : path.substr(slash + 1));
}

QString Size(std::int64_t bytes) {
    return QLocale(QLocale::German).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString Duration(qint64 seconds) {
    return QString("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

} // namespace

// A label for a name or path of any length: it never widens the dialog, shows what does not fit
// with "…" in the middle (so that the start and the file's end stay readable) and the whole text
// as its tooltip.
class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(QWidget* parent) : QLabel(parent) {
        // Its size hint is fixed, not the text's: the layout gives it that width and more.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    void SetFullText(const QString& text) {
        Full = text;
        setToolTip(text);
        Elide();
    }
    QSize sizeHint() const override { return {MinimumWidth, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override {
        return {MinimumWidth, QLabel::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Elide();
    }

private:
    static constexpr int MinimumWidth = 380;
    void Elide() { setText(fontMetrics().elidedText(Full, Qt::ElideMiddle, width())); }
    QString Full;
};

TWebCopyDialog::TWebCopyDialog(TWebCopy& copy, const QString& cancelText, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint),
      Copy(copy) {
    setObjectName("WebCopyDialog");
    setWindowTitle(Q(copy.DlgUpload));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    Heading = new TElidedLabel(this);
    Heading->setObjectName("Heading");
    QFont bold = Heading->font();
    bold.setBold(true);
    Heading->setFont(bold);
    layout->addWidget(Heading);

    auto* form = new QFormLayout;
    FileName = new TElidedLabel(this);
    FileName->setObjectName("FileName");
    From = new TElidedLabel(this);
    From->setObjectName("From");
    To = new TElidedLabel(this);
    To->setObjectName("To");
    FilesLeft = new QLabel(this);
    FilesLeft->setObjectName("FilesLeft");
    Bar = new QProgressBar(this);
    Bar->setObjectName("Bar");
    Bar->setRange(0, 100);
    Bytes = new QLabel(this);
    Bytes->setObjectName("Bytes");
    Rate = new QLabel(this);
    Rate->setObjectName("Rate");
    TimeLeft = new QLabel(this);
    TimeLeft->setObjectName("TimeLeft");
    form->addRow(Q(copy.DlgFileLabel), FileName);
    form->addRow(Q(copy.DlgFromServerLabel), From);
    form->addRow(Q(copy.DlgToServerLabel), To);
    form->addRow(Q(copy.DlgFileOfLabel), FilesLeft);
    form->addRow(Q(copy.DlgProgressLabel), Bar);
    form->addRow(QString(), Bytes);
    form->addRow(Q(copy.DlgRateLabel), Rate);
    form->addRow(Q(copy.DlgTimeLabel), TimeLeft);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Cancel = new QPushButton(cancelText, this);
    Cancel->setObjectName("CancelButton");
    buttons->addWidget(Cancel);
    layout->addLayout(buttons);
    connect(Cancel, &QPushButton::clicked, this, [this] { Copy.Cancel(); });
    // The rate and the remaining time move on between the component's reports too, so that a
    // server that takes nothing for a while shows as such.
    Refresh = new QTimer(this);
    Refresh->setInterval(500);
    connect(Refresh, &QTimer::timeout, this, [this] { ShowTotals(CurrentDone); });
}

void TWebCopyDialog::reject() {
    // Escape and the close button cancel the run; the dialog closes when the run has ended.
    Copy.Cancel();
}

void TWebCopyDialog::Begin() {
    Sizes.clear();
    TotalBytes = FinishedBytes = 0;
    FilesDone = 0;
    Samples.clear();
    for (const TWebCopyItem& item : Copy.Items) {
        std::error_code error;
        const auto size = std::filesystem::file_size(item.URL, error);
        Sizes.push_back(error ? 0 : static_cast<std::int64_t>(size));
        TotalBytes += Sizes.back();
    }
    Heading->SetFullText(Q(Copy.DlgUpload));
    FilesLeft->setText(QString::number(Sizes.size()));
    Clock.start();
    ShowTotals(0);
    Refresh->start();
}

void TWebCopyDialog::FileStarted(int item) {
    const TWebCopyItem& file = Copy.Items.at(item);
    Heading->SetFullText(Q(Copy.DlgCopying) + " " + NameOf(file.URL));
    FileName->SetFullText(NameOf(file.URL));
    From->SetFullText(FolderOf(file.URL));
    To->SetFullText(Q(file.FTPHost) + "/" + Q(file.TargetDir));
    ShowTotals(0);
}

void TWebCopyDialog::Progress(int item, std::int64_t done, std::int64_t total) {
    if (total <= 0)
        total = Sizes.at(item);
    Bytes->setText(Size(done) + " / " + Size(total));
    ShowTotals(done);
}

void TWebCopyDialog::FileDone(int item) {
    FinishedBytes += Sizes.at(item);
    ++FilesDone;
    ShowTotals(0);
}

void TWebCopyDialog::Completed() {
    Refresh->stop();
    Heading->SetFullText(Q(Copy.DlgCompleted));
}

void TWebCopyDialog::ShowTotals(std::int64_t currentDone) {
    CurrentDone = currentDone;
    const std::int64_t done = FinishedBytes + currentDone;
    const int files = static_cast<int>(Sizes.size());
    Bar->setValue(TotalBytes > 0 ? static_cast<int>(done * 100 / TotalBytes)
                                 : (files > 0 ? FilesDone * 100 / files : 0));
    FilesLeft->setText(QString::number(files - FilesDone));
    // The rate of the last RateWindow: it falls when the server takes less, and the remaining
    // time follows it.
    constexpr qint64 RateWindow = 5000;
    const qint64 ms = Clock.isValid() ? Clock.elapsed() : 0;
    Samples.push_back({ms, done});
    while (Samples.size() > 2 && ms - Samples[1].Ms >= RateWindow)
        Samples.pop_front();
    const qint64 span = ms - Samples.front().Ms;
    if (span < 500 || done <= 0) {
        Rate->setText("-");
        TimeLeft->setText("-");
        return;
    }
    const double perSecond =
        static_cast<double>(done - Samples.front().Done) * 1000.0 / static_cast<double>(span);
    Rate->setText(Size(static_cast<std::int64_t>(perSecond)) + "/s");
    TimeLeft->setText(perSecond > 0 ? Duration(static_cast<qint64>((TotalBytes - done) / perSecond))
                                    : QString("-"));
}
