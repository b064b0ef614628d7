// The line-number gutter beside the program editor: a sunken panel that
// paints the rows its owner gives it where its owner says the editor's rows
// are. It counts nothing and decides nothing.
#pragma once

#include <QFrame>
#include <QStringList>
#include <string_view>

namespace tavlo::platform {

class Gutter : public QFrame {
    Q_OBJECT

public:
    explicit Gutter(QWidget* parent = nullptr);

    // Rows in code page 932, separated by CR LF; a break after the last row
    // starts no row. Screen readers get them as the accessible description.
    void setText(std::string_view rows);
    const QStringList& rows() const { return rows_; }

    // Row i is painted from firstRowTop + i * pitch, in the gutter's own
    // coordinates, clipped to the inside of its frame.
    void setRowGeometry(int firstRowTop, int pitch);
    QRect rowRect(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList rows_;
    int firstRowTop_ = 0;
    int pitch_ = 0;
};

}  // namespace tavlo::platform
