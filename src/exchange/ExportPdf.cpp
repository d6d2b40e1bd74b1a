// The PDF export: the rows as a ruled table on landscape A4 pages, the title row repeated on
// every page, painted with Qt's PDF writer.
#include "exchange/TableExport.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kResolution = 300;  // dots per inch of the page's coordinates
constexpr int kMaxCellLines = 8;  // a longer text is cut at the cell's height
constexpr double kPadding = 12.0; // between a cell's rule and its text, in dots

QString cellText(const TExportCell& cell) {
    QString text = QString::fromStdString(cell.Text);
    text.replace("\r\n", "\n").replace('\r', '\n');
    return text;
}

// Column widths from the longest line of each column (a few hundred rows are enough to judge),
// fitted to the page's width.
std::vector<double> columnWidths(const TExportRows& rows, const QFontMetricsF& metrics,
                                 double pageWidth) {
    size_t columns = rows.Fields.size();
    std::vector<double> widths(columns, metrics.horizontalAdvance("0000"));
    auto measure = [&](const std::vector<TExportCell>& cells) {
        for (size_t c = 0; c < columns && c < cells.size(); ++c)
            for (const QString& line : cellText(cells[c]).split('\n'))
                widths[c] = std::max(widths[c], metrics.horizontalAdvance(line) + 2 * kPadding);
    };
    measure(rows.Title);
    for (size_t r = 0; r < rows.Records.size() && r < 500; ++r)
        measure(rows.Records[r]);
    // A column takes at most a quarter of the page; then all are scaled to fill it.
    double total = 0;
    for (double& w : widths)
        total += (w = std::min(w, pageWidth / 4));
    for (double& w : widths)
        w *= pageWidth / total;
    return widths;
}

} // namespace

namespace ExportWriters {

void Pdf(const TExportRows& rows, const std::string& path) {
    std::string part = path + ".part";
    auto failed = [&] {
        std::remove(part.c_str());
        return std::runtime_error("Die Datei \"" + path + "\" kann nicht geschrieben werden.");
    };
    {
        // The writer is given the file, not its name: it would not say when the disk refused
        // the document's last part, the file does.
        QFile file(QString::fromStdString(part));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw failed();
        QPdfWriter writer(&file);
        writer.setResolution(kResolution);
        writer.setTitle(QString::fromStdString(rows.TableName));
        writer.setCreator("Zarvo Shop Aulen");
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            throw failed();
        QFont font("Sans Serif", 8);
        painter.setFont(font);
        QFontMetricsF metrics(font, &writer);
        QRectF page = writer.pageLayout().paintRectPixels(kResolution);
        page.moveTo(0, 0);
        std::vector<double> widths = columnWidths(rows, metrics, page.width());
        double footer = metrics.height() * 2;
        double lineHeight = metrics.lineSpacing();
        int pageNumber = 1;
        double y = 0;

        // Most cells hold one line that fits: only the others are laid out with wrapping.
        auto fits = [&](const QString& text, size_t column) {
            return !text.contains('\n') &&
                   metrics.horizontalAdvance(text) <= widths[column] - 2 * kPadding;
        };
        auto rowHeight = [&](const std::vector<TExportCell>& cells) {
            double height = lineHeight;
            for (size_t c = 0; c < cells.size() && c < widths.size(); ++c) {
                if (cells[c].Text.empty() || fits(cellText(cells[c]), c))
                    continue;
                QRectF bound = metrics.boundingRect(QRectF(0, 0, widths[c] - 2 * kPadding, 1e6),
                                                    Qt::TextWordWrap, cellText(cells[c]));
                height = std::max(height, std::min(bound.height(), lineHeight * kMaxCellLines));
            }
            return height + 2 * kPadding;
        };
        auto paintRow = [&](const std::vector<TExportCell>& cells, double height, bool title,
                            bool shaded) {
            double x = 0;
            QFont rowFont = font;
            rowFont.setBold(title);
            painter.setFont(rowFont);
            for (size_t c = 0; c < widths.size(); ++c) {
                QRectF box(x, y, widths[c], height);
                if (title)
                    painter.fillRect(box, QColor(0x3a, 0x6e, 0xa5));
                else if (shaded)
                    painter.fillRect(box, QColor(0xf0, 0xfb, 0xff));
                painter.setPen(QColor(0x99, 0xbb, 0xbb));
                painter.drawRect(box);
                painter.setPen(title ? Qt::white : Qt::black);
                if (c < cells.size() && !cells[c].Text.empty()) {
                    QString text = cellText(cells[c]);
                    QRectF inner = box.adjusted(kPadding, kPadding, -kPadding, -kPadding);
                    int align = Qt::AlignTop | (cells[c].Numeric ? Qt::AlignRight : Qt::AlignLeft);
                    if (fits(text, c)) {
                        painter.drawText(inner, align, text);
                    } else { // a text longer than the cell's lines is cut at its rule
                        painter.save();
                        painter.setClipRect(box);
                        painter.drawText(inner, align | Qt::TextWordWrap, text);
                        painter.restore();
                    }
                }
                x += widths[c];
            }
            y += height;
        };
        auto paintFooter = [&] {
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, page.height() - footer, page.width(), footer),
                             Qt::AlignRight | Qt::AlignBottom,
                             QString("%1 – Seite %2")
                                 .arg(QString::fromStdString(rows.TableName))
                                 .arg(pageNumber));
        };
        auto startPage = [&] {
            y = 0;
            if (!rows.Title.empty())
                paintRow(rows.Title, rowHeight(rows.Title), true, false);
        };
        startPage();
        for (size_t r = 0; r < rows.Records.size(); ++r) {
            double height = rowHeight(rows.Records[r]);
            if (y + height > page.height() - footer && y > 0) {
                paintFooter();
                if (!writer.newPage())
                    throw failed();
                ++pageNumber;
                startPage();
            }
            paintRow(rows.Records[r], height, false, r % 2 == 0);
        }
        paintFooter();
        if (!painter.end() || file.error() != QFileDevice::NoError || !file.flush())
            throw failed();
        file.close();
        if (file.error() != QFileDevice::NoError)
            throw failed();
    }
    if (std::rename(part.c_str(), path.c_str()) != 0)
        throw failed();
}

} // namespace ExportWriters
