#pragma once

#include "vocabulary/Vocabulary.h"

#include <QAbstractTableModel>
#include <QString>
#include <memory>
#include <vector>

// The flashcard list behind the browse page. It holds every entry (a record with its tick, its
// visibility and its selection) in sheet order and shows the visible ones as rows. The selection
// lives here, not in the view, so an entry hidden by the filter keeps it.
class TBrowseModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn {
        colId,
        colWord,
        colTranslation,
        colSentence,
        colSentenceTranslation,
        colComment,
        ColumnCount
    };

    explicit TBrowseModel(QObject* AParent = nullptr);
    ~TBrowseModel() override;

    // Entries, in list order (hidden ones included). An entry owns its record.
    void Append(std::vector<std::unique_ptr<TRow>>&& ARows);
    int NodeCount() const { return static_cast<int>(FNodes.size()); }
    TRow* GetRow(int ANode) const { return FNodes[static_cast<size_t>(ANode)].Row.get(); }
    bool IsChecked(int ANode) const { return FNodes[static_cast<size_t>(ANode)].Checked; }
    bool IsVisible(int ANode) const { return FNodes[static_cast<size_t>(ANode)].Visible; }
    bool IsNodeSelected(int ANode) const { return FNodes[static_cast<size_t>(ANode)].Selected; }
    int CheckedCount() const { return FCheckedCount; }

    // Sets ticks directly, without tick events.
    void SetChecked(int ANode, bool AChecked);
    void SetNodeSelected(int ANode, bool ASelected)
    {
        FNodes[static_cast<size_t>(ANode)].Selected = ASelected;
    }

    // The filter: an entry is visible when its group matches (AGroupId 0 matches all) and the
    // search text (trimmed, ASCII-upper-cased) is empty, equals the number exactly, or occurs in
    // the upper-cased word, sentence, sentence translation or translation. Comments are not
    // searched. Ticks and selection stay as they are.
    void ApplyFilter(qint32 AGroupId, const QString& ASearchText);
    // Visible exactly when ticked.
    void ShowCheckedOnly();
    // Row of a visible entry in the view, or -1 when hidden; entry of a view row.
    int RowOfNode(int ANode) const;
    int NodeOfRow(int ARow) const { return FVisible[static_cast<size_t>(ARow)]; }
    int VisibleCount() const { return static_cast<int>(FVisible.size()); }

    // Upper-cases the ASCII letters a-z only; every other character stays as it is.
    static QString AsciiUpper(const QString& AText);

    // QAbstractTableModel
    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole) const override;
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;

    // Text of a cell by column, as the list shows it.
    static QString CellText(const TRow& ARow, int AColumn);

    // The picture in the header of column 0 (the tick-all icon).
    void SetHeaderIcon(const QVariant& AIcon) { FHeaderIcon = AIcon; }

signals:
    // The user changed the tick of one entry (through the check box or the keyboard).
    void NodeChecked(int ANode);

private:
    struct TNode {
        std::unique_ptr<TRow> Row;
        // The searched fields upper-cased, made once at load: word, sentence, sentence
        // translation and translation joined by a character no search text holds, so that one
        // search looks at all four and never matches across two of them.
        QString SearchFields;
        QString IdText;
        bool Checked = false;
        bool Visible = true;
        bool Selected = false;
    };
    void Rebuild(const std::vector<int>& AVisible);

    std::vector<TNode> FNodes;
    std::vector<int> FVisible;   // node of each view row
    std::vector<int> FRowOfNode; // view row of each node, -1 when hidden
    int FCheckedCount = 0;
    QVariant FHeaderIcon;
};
