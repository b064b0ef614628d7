// The list box of a dialog: one-line items at the positions they are given,
// made from program text in code page 932. Private to the Qt backend
// and its tests.
#pragma once

#include <QListWidget>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavlo::platform {

class ListBox : public QListWidget {
    Q_OBJECT
public:
    // `styles` are a template's control styles.
    ListBox(std::uint32_t styles, QWidget* parent);

    // Inserts an item before `index`; an index before the start inserts
    // first and one past the end appends.
    void insertBytes(int index, std::string_view programBytes);
    // Deletes the item at `index`, if there is one.
    void removeAt(int index);
    void removeAll();
    // Leaves the list as removeAll followed by appending every item of
    // `programBytes` would, in one go.
    void replaceAll(std::span<const std::string> programBytes);
    // Gives the item at `index`, if there is one, new text in its place.
    void replaceBytes(int index, std::string_view programBytes);

    // Selects the item and scrolls it into view; an index out of range
    // leaves the list without a selection.
    void selectRow(int index);
    // Scrolls the list so that the item is visible.
    void showRow(int index);

protected:
    // The keys that move through the items scroll the list; the selection
    // is the program's, so neither keys nor the mouse change it.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    int topRow() const;
    int rowsShown() const;
};

}  // namespace tavlo::platform
