/*
 * Builds the browse page and ties its controls to a TBrowseModel, which keeps every flashcard's
 * tick and selection state by node number while the view shows only the visible rows. Filter
 * changes flow from the group selector and search box through cmbGroupChange to ApplyFilter. Tick
 * changes flow from the model's NodeChecked signal to vtListChecked, which spreads the tick to the
 * selected nodes and refreshes the counters. Selection is mirrored both ways: SelectionChanged
 * copies view changes into the model, and after a model reset SyncSelectionToView rebuilds the
 * view's selection from it. Playback resolves names under the mp3 directory and plays a queue one
 * file at a time, advancing on player notifications.
 */
#include "vocabulary/fmBrowse.h"

#include "platform/Dialogs.h"
#include "platform/LernadoError.h"
#include "platform/QtMediaPlayer.h"
#include "platform/WorkbookSource.h"
#include "vocabulary/BrowseView.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The button is added to the bar's layout, so the bar must already have one; the caption doubles
// as the accessible name and shows under a 32-pixel style icon.
QToolButton* MakeToolButton(QWidget* ABar, const char* AName, const QString& ACaption,
                            QStyle::StandardPixmap AIcon)
{
    auto* button = new QToolButton(ABar);
    button->setObjectName(QLatin1String(AName));
    button->setText(ACaption);
    button->setAccessibleName(ACaption);
    button->setIcon(ABar->style()->standardIcon(AIcon));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    ABar->layout()->addWidget(button);
    return button;
}

// Trimmed of spaces and control characters at both ends, then ASCII-upper-cased.
QString SearchText(const QString& AText)
{
    qsizetype begin = 0;
    qsizetype end = AText.size();
    // Every code unit at or below the space character counts, so tabs and line breaks are trimmed
    // too while inner spaces stay; e.g. "  ab\t" leaves "ab" before upper-casing.
    while (begin < end && AText[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && AText[end - 1].unicode() <= ' ')
        --end;
    return TBrowseModel::AsciiUpper(AText.mid(begin, end - begin));
}

} // namespace

// Without a given player, a TQtMediaPlayer is made; either way, setParent below makes the page its
// Qt parent.
TframeBrowse::TframeBrowse(QWidget* AOwner, const QString& AAppDir, TMediaPlayer* APlayer)
    : QWidget(AOwner), FAppDir(AAppDir), FConnection(std::make_unique<TWorkbookConnection>()),
      FModel(new TBrowseModel(this)), mp1(APlayer ? APlayer : new TQtMediaPlayer())
{
    setObjectName(QStringLiteral("frameBrowse"));
    // As a child of the page, the player is deleted with it after the destructor body has closed
    // it.
    mp1->setParent(this);
    mp1->setObjectName(QStringLiteral("mp1"));

    // Filter row.
    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setFixedHeight(42);
    auto* filterLayout = new QHBoxLayout(pnl1);
    auto* groupLabel = new QLabel(QStringLiteral("Grupa tematyczna:"), pnl1);
    cmbGroup = new QComboBox(pnl1);
    cmbGroup->setObjectName(QStringLiteral("cmbGroup"));
    cmbGroup->setMinimumWidth(220);
    groupLabel->setBuddy(cmbGroup);
    btn1 = new QPushButton(QStringLiteral("Pokaż wybrane (0)"), pnl1);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setCheckable(true);
    auto* findLabel = new QLabel(QStringLiteral("Szukaj:"), pnl1);
    edtFindText = new QLineEdit(pnl1);
    edtFindText->setObjectName(QStringLiteral("edtFindText"));
    edtFindText->setMinimumWidth(200);
    findLabel->setBuddy(edtFindText);
    filterLayout->addWidget(groupLabel);
    filterLayout->addWidget(cmbGroup);
    filterLayout->addWidget(btn1);
    filterLayout->addSpacing(16);
    filterLayout->addWidget(findLabel);
    filterLayout->addWidget(edtFindText);
    filterLayout->addStretch(1);

    // Toolbar.
    // A plain row of buttons rather than a tool bar, so that each button shows and hides itself.
    tlbr1 = new QFrame(this);
    tlbr1->setObjectName(QStringLiteral("tlbr1"));
    auto* toolLayout = new QHBoxLayout(tlbr1);
    toolLayout->setContentsMargins(2, 2, 2, 2);
    toolbtn6 = MakeToolButton(tlbr1, "toolbtn6", QStringLiteral("Odtwarzaj"), QStyle::SP_MediaPlay);
    toolbtn7 = MakeToolButton(tlbr1, "toolbtn7", QStringLiteral("Poprzedni"), QStyle::SP_MediaSeekBackward);
    toolbtn3 = MakeToolButton(tlbr1, "toolbtn3", QStringLiteral("Następny"), QStyle::SP_MediaSeekForward);
    auto* separator = new QFrame(tlbr1);
    separator->setObjectName(QStringLiteral("toolbtn4"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    toolLayout->addWidget(separator);
    toolbtn1 = MakeToolButton(tlbr1, "toolbtn1", QStringLiteral("Słówko"), QStyle::SP_MediaVolume);
    toolbtn2 = MakeToolButton(tlbr1, "toolbtn2", QStringLiteral("Zdanie"), QStyle::SP_FileDialogContentsView);
    toolLayout->addStretch(1);

    // The list.
    auto* list = new TBrowseList(this);
    vtList = list;
    vtList->setObjectName(QStringLiteral("vtList"));
    FHeader = new TBrowseHeader(vtList);
    FHeader->setObjectName(QStringLiteral("vtListHeader"));
    vtList->setHeader(FHeader);
    // TBrowseHeader reports clicks on a section's DecorationRole icon, and vtListHeaderClick
    // treats such a click on column 0 as tick-all.
    FModel->SetHeaderIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    vtList->setModel(FModel);
    vtList->setRootIsDecorated(false);
    vtList->setItemsExpandable(false);
    vtList->setUniformRowHeights(true);
    vtList->setAllColumnsShowFocus(true);
    vtList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vtList->setSelectionBehavior(QAbstractItemView::SelectRows);
    vtList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vtList->setFont(QFont(QStringLiteral("Tahoma"), 9));
    FHeader->setFixedHeight(23);
    FHeader->setSectionsClickable(true);
    FHeader->setSectionsMovable(true);
    FHeader->setStretchLastSection(false);
    // Holds one width per model column, so its length follows TBrowseModel::ColumnCount.
    const int widths[TBrowseModel::ColumnCount] = {80, 150, 150, 300, 300, 120};
    for (int column = 0; column < TBrowseModel::ColumnCount; ++column)
        vtList->setColumnWidth(column, widths[column]);
    // Lets the page take Space and Enter before the tree view handles them.
    vtList->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnl1);
    layout->addWidget(tlbr1);
    layout->addWidget(vtList, 1);

    connect(cmbGroup, &QComboBox::currentIndexChanged, this, [this] { cmbGroupChange(); });
    connect(edtFindText, &QLineEdit::textChanged, this, [this] { cmbGroupChange(); });
    connect(btn1, &QPushButton::clicked, this, [this] { toolbtn5Click(); });
    connect(FModel, &TBrowseModel::NodeChecked, this, &TframeBrowse::vtListChecked);
    connect(FHeader, &TBrowseHeader::HeaderClicked, this, &TframeBrowse::vtListHeaderClick);
    connect(vtList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { vtListFocusChanged(); });
    connect(vtList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TframeBrowse::SelectionChanged);
    // During a reset, the view's selection signals are ignored so the rows it drops do not clear
    // the model's selection flags; afterwards the view gets those flags back.
    connect(FModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] { FSyncingSelection = true; });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        FSyncingSelection = false;
        SyncSelectionToView();
    });
    connect(vtList, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& AIndex) { vtListColumnDblClick(AIndex.column()); });
    connect(toolbtn1, &QToolButton::clicked, this, [this] { toolbtn1Click(); });
    connect(toolbtn2, &QToolButton::clicked, this, [this] { toolbtn2Click(); });
    connect(toolbtn3, &QToolButton::clicked, this, [this] { toolbtn3Click(); });
    connect(toolbtn6, &QToolButton::clicked, this, [this] { toolbtn6Click(); });
    connect(toolbtn7, &QToolButton::clicked, this, [this] { toolbtn7Click(); });
    connect(mp1, &TMediaPlayer::Notify, this, &TframeBrowse::mp1Notify);

    // Starts with the playback buttons disabled, since no entry is current yet.
    vtListFocusChanged();
}

TframeBrowse::~TframeBrowse()
{
    // Stops the player before the page and its children are torn down.
    mp1->Close();
}

void TframeBrowse::Load()
{
    // Version 1 workbooks have no comment columns, so the comment column is hidden.
    if (FDatabaseVersion == 1)
        vtList->setColumnHidden(TBrowseModel::colComment, true);
    TVocabulary vocabulary;
    // On failure, the rows read so far are still adopted before the error propagates, so the page
    // shows a partial list.
    try {
        LoadVocabulary(*FConnection, FDatabaseVersion, vocabulary);
    } catch (...) {
        // What was read before the error stays in the list.
        Adopt(std::move(vocabulary));
        throw;
    }
    Adopt(std::move(vocabulary));
}

void TframeBrowse::Adopt(TVocabulary&& AVocabulary)
{
    // Keeps addItem and setCurrentIndex from running cmbGroupChange while the model is still being
    // filled.
    const QSignalBlocker blocker(cmbGroup);
    for (auto& group : AVocabulary.Groups) {
        // FGroups owns each TGroup and the combo item stores its raw address; unique_ptr targets
        // do not move when the vector grows, so the stored pointers stay valid.
        FGroups.push_back(std::make_unique<TGroup>(group.Id));
        cmbGroup->addItem(group.Name, QVariant::fromValue(static_cast<void*>(FGroups.back().get())));
    }
    FModel->Append(std::move(AVocabulary.Rows));
    cmbGroup->setCurrentIndex(0);
    FocusFirstVisible();
    UpdateSelectedCount();
}

void TframeBrowse::SetGenerator(QWidget* AValue)
{
    FGenerator = AValue;
    // Looks up the counter label by name once; without it, UpdateSelectedCount updates only the
    // button.
    FGeneratorCounter = AValue ? AValue->findChild<QLabel*>(QStringLiteral("lbl11")) : nullptr;
}

TRowList TframeBrowse::SelectedRows() const
{
    TRowList rows;
    // Walks all nodes, hidden ones included, so ticked entries outside the current filter are
    // returned too.
    for (int node = 0; node < FModel->NodeCount(); ++node)
        if (FModel->IsChecked(node))
            rows.append(FModel->GetRow(node));
    return rows;
}

TRowList TframeBrowse::WordsByGroup(const TGroup& AGroup) const
{
    TRowList rows;
    // Group id 0 matches every row.
    for (int node = 0; node < FModel->NodeCount(); ++node)
        if (AGroup.Id() == 0 || FModel->GetRow(node)->GroupId() == AGroup.Id())
            rows.append(FModel->GetRow(node));
    return rows;
}

QList<TGroupEntry> TframeBrowse::Groups() const
{
    QList<TGroupEntry> groups;
    for (int i = 0; i < cmbGroup->count(); ++i)
        groups.append({cmbGroup->itemText(i), static_cast<TGroup*>(cmbGroup->itemData(i).value<void*>())});
    return groups;
}

int TframeBrowse::FocusedNode() const
{
    const QModelIndex current = vtList->currentIndex();
    // View rows are mapped to nodes because filtering makes row numbers and node numbers differ.
    return current.isValid() ? FModel->NodeOfRow(current.row()) : -1;
}

// ---------------------------------------------------------------------------------------------
// Filter, ticks and counters

void TframeBrowse::cmbGroupChange()
{
    // A selector entry without group data counts as id 0, all groups.
    const auto* group = static_cast<TGroup*>(cmbGroup->currentData().value<void*>());
    FModel->ApplyFilter(group ? group->Id() : 0, SearchText(edtFindText->text()));
    FocusFirstVisible();
}

void TframeBrowse::toolbtn5Click()
{
    // While the show-ticked button is down, group and search are disabled because ShowCheckedOnly
    // replaces their filter; releasing the button reapplies them.
    const bool down = btn1->isChecked();
    cmbGroup->setEnabled(!down);
    edtFindText->setEnabled(!down);
    if (down) {
        FModel->ShowCheckedOnly();
        FocusFirstVisible();
    } else {
        cmbGroupChange();
    }
}

void TframeBrowse::FocusFirstVisible()
{
    // With nothing visible, the current index is cleared and the playback buttons disabled;
    // otherwise the first visible row becomes current and is added to the selection.
    if (FModel->VisibleCount() == 0) {
        vtList->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        vtListFocusChanged();
        return;
    }
    SetFocusedNode(FModel->NodeOfRow(0), true);
}

void TframeBrowse::SetFocusedNode(int ANode, bool AAddToSelection)
{
    // A hidden node has no row, so it is ignored.
    const int row = FModel->RowOfNode(ANode);
    if (row < 0)
        return;
    const QModelIndex index = FModel->index(row, 0);
    // Select with Rows adds the whole row to the existing selection; NoUpdate moves only the
    // current index.
    vtList->selectionModel()->setCurrentIndex(index, AAddToSelection ? QItemSelectionModel::Select |
                                                                           QItemSelectionModel::Rows
                                                                     : QItemSelectionModel::NoUpdate);
    vtList->scrollTo(index);
}

void TframeBrowse::vtListChecked(int ANode)
{
    // The node's new tick is copied to every node whose selection flag is set, so ticking one of
    // several selected rows ticks them all.
    const bool checked = FModel->IsChecked(ANode);
    for (int node = 0; node < FModel->NodeCount(); ++node)
        if (FModel->IsNodeSelected(node))
            FModel->SetChecked(node, checked);
    vtList->viewport()->update();
    UpdateSelectedCount();
}

void TframeBrowse::vtListHeaderClick(int AColumn, bool AIconHit)
{
    // Only a click on column 0's icon toggles ticks: FTickAllTag alternates 0 and 1, so the first
    // such click ticks every visible entry and the next unticks them. Any header click refreshes
    // the counter.
    if (AIconHit && AColumn == TBrowseModel::colId) {
        CheckAllVisible(FTickAllTag == 0);
        FTickAllTag = FTickAllTag == 0 ? 1 : 0;
    }
    UpdateSelectedCount();
}

void TframeBrowse::CheckAllVisible(bool AChecked)
{
    // Only rows the filter shows are changed; hidden entries keep their ticks.
    for (int row = 0; row < FModel->VisibleCount(); ++row)
        FModel->SetChecked(FModel->NodeOfRow(row), AChecked);
    vtList->viewport()->update();
}

void TframeBrowse::UpdateSelectedCount()
{
    const int count = SelectedCount();
    btn1->setText(QStringLiteral("Pokaż wybrane (%1)").arg(count));
    if (FGeneratorCounter)
        FGeneratorCounter->setText(QStringLiteral("Ilość wybranych słówek: %1").arg(count));
}

void TframeBrowse::vtListFocusChanged()
{
    const bool focused = vtList->currentIndex().isValid();
    // Playback and stepping need a current entry, so these buttons follow whether one exists.
    for (QToolButton* button : {toolbtn1, toolbtn2, toolbtn3, toolbtn6, toolbtn7})
        button->setEnabled(focused);
}

void TframeBrowse::SelectionChanged(const QItemSelection& ASelected, const QItemSelection& ADeselected)
{
    if (FSyncingSelection)
        return;
    // Deselections are applied before selections, so a row present in both ends up selected.
    for (const QItemSelectionRange& range : ADeselected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            FModel->SetNodeSelected(FModel->NodeOfRow(row), false);
    for (const QItemSelectionRange& range : ASelected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            FModel->SetNodeSelected(FModel->NodeOfRow(row), true);
}

void TframeBrowse::SyncSelectionToView()
{
    // The view lost its selection with the reset; give back the selection of the visible entries.
    QItemSelection selection;
    const int rows = FModel->VisibleCount();
    // Each run of consecutive selected rows becomes one range over all columns; e.g. selected rows
    // 2, 3, 4 and 7 give the ranges 2 to 4 and 7 to 7.
    for (int row = 0; row < rows;) {
        if (!FModel->IsNodeSelected(FModel->NodeOfRow(row))) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < rows && FModel->IsNodeSelected(FModel->NodeOfRow(row)))
            ++row;
        selection.select(FModel->index(first, 0), FModel->index(row - 1, TBrowseModel::ColumnCount - 1));
    }
    // The flag stops SelectionChanged from writing the same states back into the model.
    FSyncingSelection = true;
    vtList->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    FSyncingSelection = false;
}

bool TframeBrowse::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == vtList && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        const int node = FocusedNode();
        // Space without modifiers toggles the focused tick and spreads it as a click would; Enter
        // plays the word and its translation. Both keys are consumed so the tree view does not act
        // on them.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && node >= 0) {
            FModel->SetChecked(node, !FModel->IsChecked(node));
            vtListChecked(node);
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && node >= 0) {
            toolbtn6Click();
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------------------------------------
// Playback

void TframeBrowse::PlayMP3(const QString& AFileName)
{
    PlayFiles({AFileName});
}

void TframeBrowse::PlayFiles(const QStringList& AFileNames)
{
    FPlayList = AFileNames;
    PlayNext();
}

void TframeBrowse::PlayNext()
{
    QString fileName;
    // Names whose file is missing under the mp3 directory are dropped from the front until one
    // exists; if none exists, the list ends empty and nothing plays.
    while (!FPlayList.isEmpty()) {
        fileName = GetMP3Dir() + FPlayList.constFirst();
        if (QFileInfo(fileName).isFile())
            break;
        FPlayList.removeFirst();
    }
    if (FPlayList.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        mp1->SetFileName(fileName);
        // The player is closed and reopened for each file and rewound to 0 before playing.
        mp1->Close();
        mp1->Open();
        mp1->SetPosition(0);
        mp1->Play();
    } catch (const ELernadoError& error) {
        // The name stays first; nothing plays until a new request replaces the list.
        QApplication::restoreOverrideCursor();
        ShowErrorMessage(error.Message());
        return;
    }
    // The name is removed only after playback starts, so the list holds just the files still to
    // play.
    FPlayList.removeFirst();
    QApplication::restoreOverrideCursor();
}

void TframeBrowse::mp1Notify()
{
    // When the current file has played to its end, the next queued file starts; re-arming on every
    // notification keeps later ends reported.
    if (mp1->IsPlaying() && mp1->Position() == mp1->Length())
        PlayNext();
    mp1->ReArmNotify();
}

void TframeBrowse::toolbtn1Click()
{
    if (const int node = FocusedNode(); node >= 0)
        PlayMP3(GetRow(node)->WordOrgMP3());
}

void TframeBrowse::toolbtn2Click()
{
    if (const int node = FocusedNode(); node >= 0)
        PlayMP3(GetRow(node)->SentenceOrgMP3());
}

void TframeBrowse::toolbtn6Click()
{
    // Queues the word and then its translation, so the second starts when the first ends.
    if (const int node = FocusedNode(); node >= 0)
        PlayFiles({GetRow(node)->WordOrgMP3(), GetRow(node)->WordTranslateMP3()});
}

void TframeBrowse::toolbtn3Click()
{
    StepVisible(+1);
}

void TframeBrowse::toolbtn7Click()
{
    StepVisible(-1);
}

void TframeBrowse::StepVisible(int ADirection)
{
    const int node = FocusedNode();
    if (node < 0)
        return;
    // The target is the visible row one step up or down; at either end nothing happens.
    const int row = FModel->RowOfNode(node) + ADirection;
    if (row < 0 || row >= FModel->VisibleCount())
        return;
    const QModelIndex from = FModel->index(FModel->RowOfNode(node), 0);
    // The old row is deselected before the new one is added, so stepping moves a single-row
    // selection instead of growing it; the new entry then plays.
    vtList->selectionModel()->select(from, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    SetFocusedNode(FModel->NodeOfRow(row), true);
    toolbtn6Click();
}

void TframeBrowse::vtListColumnDblClick(int AColumn)
{
    const int node = FocusedNode();
    if (node < 0)
        return;
    const TRow& row = *GetRow(node);
    // Other columns, such as the number column, play nothing.
    switch (AColumn) {
    case TBrowseModel::colWord:
        PlayMP3(row.WordOrgMP3());
        break;
    case TBrowseModel::colTranslation:
        PlayMP3(row.WordTranslateMP3());
        break;
    case TBrowseModel::colSentence:
        PlayMP3(row.SentenceOrgMP3());
        break;
    case TBrowseModel::colSentenceTranslation:
        PlayMP3(row.SentenceTranslateMP3());
        break;
    case TBrowseModel::colComment:
        PlayMP3(row.CommentMP3());
        break;
    default:
        break;
    }
}
