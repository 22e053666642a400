/*
 * Makes tick boxes in the browse list respond to clicks without changing the selection, and lets
 * the header report whether a click landed on a section's icon. The list stores the entry whose
 * tick box took a left press in FCheckPress. It flips that entry's check state only when the
 * release lands on the same tick box. Any other press clears FCheckPress and gets the tree view's
 * default handling. The header records at press time whether the point lay inside the section's
 * icon rectangle, and its sectionClicked handler reports that flag with the section through
 * HeaderClicked.
 */
#include "vocabulary/BrowseView.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

TBrowseList::TBrowseList(QWidget* AParent) : QTreeView(AParent) {}

// Builds the style option the view would paint the item with, forced to carry a check indicator,
// so the style returns where the tick box is drawn inside the item's visual rectangle; the result
// is in viewport coordinates, like indexAt and mouse positions.
QRect TBrowseList::CheckBoxRect(const QModelIndex& AIndex) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(AIndex);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.index = AIndex;
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

bool TBrowseList::OnCheckBox(const QPoint& APos, QModelIndex* AIndex) const
{
    // Entries that are not user-checkable never count as a tick-box hit, so presses on them fall
    // through to normal selection.
    const QModelIndex index = indexAt(APos);
    if (!index.isValid() || !(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    // The index is handed back even when the point misses the box; callers read it only after a
    // true result.
    if (AIndex)
        *AIndex = index;
    return CheckBoxRect(index).contains(APos);
}

void TBrowseList::mousePressEvent(QMouseEvent* AEvent)
{
    QModelIndex index;
    // Accepting and returning keeps QTreeView from seeing the press, so the selection and current
    // index stay as they were.
    if (AEvent->button() == Qt::LeftButton && OnCheckBox(AEvent->position().toPoint(), &index)) {
        FCheckPress = index;
        AEvent->accept();
        return;
    }
    // A press elsewhere forgets any earlier tick-box press, so a later release cannot flip a stale
    // entry.
    FCheckPress = QPersistentModelIndex();
    QTreeView::mousePressEvent(AEvent);
}

void TBrowseList::mouseReleaseEvent(QMouseEvent* AEvent)
{
    // The tick flips only when the release is on the tick box of the same entry, so dragging off
    // cancels it; the event is swallowed either way because the press never reached QTreeView.
    if (FCheckPress.isValid()) {
        QModelIndex index;
        if (OnCheckBox(AEvent->position().toPoint(), &index) && index == FCheckPress) {
            const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            // The change goes through the model's setData, so the model decides what a tick change
            // does; an entry reading Qt::Checked becomes Qt::Unchecked, and anything else becomes
            // Qt::Checked.
            model()->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        FCheckPress = QPersistentModelIndex();
        AEvent->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(AEvent);
}

void TBrowseList::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    // A quick second click on a tick box is a second tick change, not a double-click on the cell.
    QModelIndex index;
    if (AEvent->button() == Qt::LeftButton && OnCheckBox(AEvent->position().toPoint(), &index)) {
        // Recording the entry makes the following release flip the tick, just as after a single
        // press.
        FCheckPress = index;
        AEvent->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(AEvent);
}

TBrowseHeader::TBrowseHeader(QWidget* AParent) : QHeaderView(Qt::Horizontal, AParent)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    // FPressOnIcon was set by mousePressEvent for the press that began this click, so the flag
    // belongs to the same click.
    connect(this, &QHeaderView::sectionClicked, this,
            [this](int ALogicalIndex) { emit HeaderClicked(ALogicalIndex, FPressOnIcon); });
}

QRect TBrowseHeader::IconRect(int ALogicalIndex) const
{
    // A header without a model, or a section without a DecorationRole value, gets an empty
    // rectangle, which contains no point.
    if (!model() || model()->headerData(ALogicalIndex, orientation(), Qt::DecorationRole).isNull())
        return {};
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    // sectionViewportPosition follows scrolling and moved sections, so the rectangle lines up with
    // press positions; the width is two margins plus the icon plus 4, e.g. margin 4 and size 16
    // give 28 pixels over the full header height.
    const int x = sectionViewportPosition(ALogicalIndex);
    // The icon stands at the left of the section; a little slack around it for the hand.
    return QRect(x, 0, margin * 2 + size + 4, height());
}

void TBrowseHeader::mousePressEvent(QMouseEvent* AEvent)
{
    const QPoint pos = AEvent->position().toPoint();
    // Set before the base handler runs, so the flag is ready when the click is reported.
    FPressOnIcon = IconRect(logicalIndexAt(pos)).contains(pos);
    QHeaderView::mousePressEvent(AEvent);
}
