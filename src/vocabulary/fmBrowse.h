#pragma once

#include "vocabulary/BrowseModel.h"
#include "vocabulary/Vocabulary.h"

#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class QToolButton;
class QTreeView;
class QItemSelection;
class TMediaPlayer;
class TWorkbookConnection;
class TBrowseHeader;

// The browse page: owns every flashcard and group for the whole run, shows them in a filterable
// list with tick boxes, and plays the focused flashcard's recordings.
class TframeBrowse : public QWidget {
    Q_OBJECT
public:
    // APlayer is the media player to use (owned by the page); without one the page makes the
    // Qt Multimedia player.
    explicit TframeBrowse(QWidget* AOwner, const QString& AAppDir, TMediaPlayer* APlayer = nullptr);
    ~TframeBrowse() override;

    // Fills the list and the group selector from the open workbook. Called once.
    void Load();
    // Takes records and selector entries read elsewhere (Load, tests, benchmarks), then focuses
    // the first entry and refreshes the counters.
    void Adopt(TVocabulary&& AVocabulary);

    // The workbook connection of start-up.
    TWorkbookConnection& CON1() { return *FConnection; }

    QString GetAppDir() const { return FAppDir; }
    QString GetMP3Dir() const { return FAppDir + QStringLiteral("mp3/"); }

    // List entries are numbered 0 .. NodeCount()-1 in list order, hidden ones included.
    int NodeCount() const { return FModel->NodeCount(); }
    TRow* GetRow(int ANode) const { return FModel->GetRow(ANode); }
    bool IsSelected(int ANode) const { return FModel->IsChecked(ANode); }
    int SelectedCount() const { return FModel->CheckedCount(); }
    TRowList SelectedRows() const;
    TRowList WordsByGroup(const TGroup& AGroup) const;
    QList<TGroupEntry> Groups() const;

    int DatabaseVersion() const { return FDatabaseVersion; }
    void SetDatabaseVersion(int AValue) { FDatabaseVersion = AValue; }
    // The generation page, whose counter label lbl11 follows the ticks.
    QWidget* Generator() const { return FGenerator; }
    void SetGenerator(QWidget* AValue);

    // Playback.
    void PlayMP3(const QString& AFileName);
    void PlayFiles(const QStringList& AFileNames);
    void PlayNext();
    TMediaPlayer& Player() const { return *mp1; }
    const QStringList& PlayList() const { return FPlayList; }

    // The focused entry, or -1.
    int FocusedNode() const;
    TBrowseModel& Model() const { return *FModel; }

    // Controls, by their designer names.
    QWidget* pnl1;
    QComboBox* cmbGroup;
    QPushButton* btn1;
    QLineEdit* edtFindText;
    QFrame* tlbr1;
    QToolButton* toolbtn6;
    QToolButton* toolbtn7;
    QToolButton* toolbtn3;
    QToolButton* toolbtn1;
    QToolButton* toolbtn2;
    QTreeView* vtList;

    // Handlers, connected to their controls.
    void cmbGroupChange();
    void toolbtn5Click();
    void vtListChecked(int ANode);
    void vtListHeaderClick(int AColumn, bool AIconHit);
    void vtListFocusChanged();
    void vtListColumnDblClick(int AColumn);
    void toolbtn1Click();
    void toolbtn2Click();
    void toolbtn3Click();
    void toolbtn6Click();
    void toolbtn7Click();
    void mp1Notify();

    // The tick-all state kept as the tag of column 0: 0 ticks on the next click, 1 unticks.
    int TickAllTag() const { return FTickAllTag; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void FocusFirstVisible();
    void UpdateSelectedCount();
    void CheckAllVisible(bool AChecked);
    void SetFocusedNode(int ANode, bool AAddToSelection);
    void StepVisible(int ADirection);
    void SyncSelectionToView();
    void SelectionChanged(const QItemSelection& ASelected, const QItemSelection& ADeselected);

    QString FAppDir;
    std::unique_ptr<TWorkbookConnection> FConnection;
    TBrowseModel* FModel;
    TBrowseHeader* FHeader;
    std::vector<std::unique_ptr<TGroup>> FGroups;
    int FDatabaseVersion = 1;
    QWidget* FGenerator = nullptr;
    QLabel* FGeneratorCounter = nullptr;
    int FTickAllTag = 0;
    TMediaPlayer* mp1;
    QStringList FPlayList;
    bool FSyncingSelection = false;
};
