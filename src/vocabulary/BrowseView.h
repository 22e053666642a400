#pragma once

#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QTreeView>

// The list view of the browse page. A click on a tick box changes the tick only, never the
// selection, as in any list with check boxes.
class TBrowseList : public QTreeView {
    Q_OBJECT
public:
    explicit TBrowseList(QWidget* AParent = nullptr);
    QRect CheckBoxRect(const QModelIndex& AIndex) const;

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;

private:
    bool OnCheckBox(const QPoint& APos, QModelIndex* AIndex = nullptr) const;
    QPersistentModelIndex FCheckPress;
};

// The header of the list: reports whether a click hit the tick-all icon of column 0.
class TBrowseHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TBrowseHeader(QWidget* AParent = nullptr);
    // The rectangle of the icon of a section in header coordinates (empty without an icon).
    QRect IconRect(int ALogicalIndex) const;

signals:
    void HeaderClicked(int ALogicalIndex, bool AIconHit);

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;

private:
    bool FPressOnIcon = false;
};
