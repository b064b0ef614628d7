/*
 * Splits a block of text into rows and paints them down a sunken panel at the pitch the owner
 * gives. setText and setRowGeometry each store their half and ask for a repaint only when
 * something changed; paintEvent joins the halves through rowRect. They may come in either order,
 * since update only schedules the painting.
 */
#include "gutter.h"

#include <QPainter>
#include <utility>
#include <vector>

#include "editor_bytes.h"

namespace tavlo::platform {

using editor::EditorLine;
using editor::splitLines;

Gutter::Gutter(QWidget* parent) : QFrame(parent)
{
    // A sunken panel, as a sunken static control looks.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void Gutter::setText(std::string_view rows)
{
    QStringList parsed;
    std::vector<EditorLine> lines = splitLines(rows);
    // Two rows that each end in a break split into three lines, the last one empty; dropping it
    // leaves two.
    if (lines.back().text.empty()) {
        lines.pop_back();
    }
    for (const EditorLine& line : lines) {
        parsed.append(QString::fromUtf16(line.text.data(), static_cast<qsizetype>(line.text.size())));
    }
    if (parsed == rows_) {
        return;
    }
    rows_ = std::move(parsed);
    setAccessibleDescription(rows_.join(QLatin1Char('\n')));
    update();
}

void Gutter::setRowGeometry(int firstRowTop, int pitch)
{
    if (firstRowTop == firstRowTop_ && pitch == pitch_) {
        return;
    }
    firstRowTop_ = firstRowTop;
    pitch_ = pitch;
    update();
}

QRect Gutter::rowRect(int row) const
{
    const QRect inside = contentsRect();
    return {inside.left(), firstRowTop_ + row * pitch_, inside.width(), pitch_};
}

void Gutter::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // Until the first setRowGeometry the pitch is 0 and rows have no height.
    if (pitch_ <= 0) {
        return;
    }
    QPainter painter(this);
    const QRect inside = contentsRect();
    painter.setClipRect(inside);
    painter.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < rows_.size(); ++i) {
        const QRect rect = rowRect(i);
        if (rect.top() > inside.bottom()) {
            break;
        }
        // With a first top of -5 and a pitch of 16, row 0 spans -5 to 10: still partly inside, so
        // it is drawn and the clip trims it.
        if (rect.bottom() >= inside.top()) {
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, rows_[i]);
        }
    }
}

}  // namespace tavlo::platform
