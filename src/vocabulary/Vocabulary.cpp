/*
 * Reads a workbook's flashcards into a TVocabulary, mapping sheet columns to fields through one of
 * two fixed layouts. LoadVocabulary opens the groups sheet once and then walks the words sheet in
 * order. Each time the group identifier changes, it looks up that group's name by a linear scan of
 * the groups query and adds a selector entry. Each row with a positive number becomes an owned
 * TRow. The groups query is rewound for every lookup, so it stays open while the words are read.
 */
#include "vocabulary/Vocabulary.h"

#include "platform/WorkbookSource.h"

namespace {

// Zero-based columns of the words sheet for one layout.
struct TWordColumns {
    // Each field holds a sheet column number; -1 marks a column the layout lacks, and that field
    // is left as an empty string.
    int WordOrg, WordOrgMP3, WordTranslate, WordTranslateMP3, SentenceOrg, SentenceOrgMP3, SentenceTranslate,
        SentenceTranslateMP3, Comment, CommentMP3;
};
// The first layout has no comment columns.
constexpr TWordColumns Version1Columns{2, 4, 5, 6, 7, 8, 9, 10, -1, -1};
constexpr TWordColumns Version2Columns{2, 7, 3, 9, 4, 8, 5, 10, 12, 11};

// Scans from the first record on each call, matching column 0 as the identifier and returning
// column 1 as the name; an unknown identifier gives an empty name.
QString GetGroupName(TWorkbookQuery& AGroups, qint32 AId)
{
    for (AGroups.First(); !AGroups.Eof(); AGroups.Next())
        if (AGroups.FieldAsInteger(0) == AId)
            return AGroups.FieldAsString(1);
    return {};
}

} // namespace

void LoadVocabulary(TWorkbookConnection& AConnection, int ADatabaseVersion, TVocabulary& AVocabulary)
{
    // Any version other than 2 uses the first layout.
    const TWordColumns& columns = ADatabaseVersion == 2 ? Version2Columns : Version1Columns;

    TWorkbookQuery groups(AConnection);
    groups.Open(QStringLiteral("SELECT * FROM [Arkusz2$]"));
    AVocabulary.Groups.push_back({AllGroupsCaption(), 0});
    // Starts at 0, the all-groups id, so leading rows of group 0 open no entry of their own.
    qint32 lastGroup = 0;

    TWorkbookQuery words(AConnection);
    words.Open(QStringLiteral("SELECT * FROM [Arkusz1$]"));
    for (; !words.Eof(); words.Next()) {
        if (words.FieldAsInteger(0) <= 0)
            continue;
        // A selector entry opens for every run of equal group identifiers (column 1), so that each
        // entry filters exactly the flashcards of its run's group.
        const qint32 groupId = words.FieldAsInteger(1);
        if (groupId != lastGroup) {
            lastGroup = groupId;
            // A group seen again after another group opens a second entry: ids 3, 3, 5, 3 give
            // entries for 3, 5 and 3.
            AVocabulary.Groups.push_back({GetGroupName(groups, groupId), groupId});
        }
        auto row = std::make_unique<TRow>();
        const auto text = [&](int AColumn) { return AColumn < 0 ? QString() : words.FieldAsString(AColumn); };
        // The extension is appended even to an empty cell, while a column the layout lacks stays
        // fully empty.
        const auto mp3 = [&](int AColumn) {
            return AColumn < 0 ? QString() : words.FieldAsString(AColumn) + QStringLiteral(".mp3");
        };
        row->SetId(words.FieldAsInteger(0));
        row->SetGroupId(groupId);
        row->SetWordOrg(text(columns.WordOrg));
        row->SetWordOrgMP3(mp3(columns.WordOrgMP3));
        row->SetWordTranslate(text(columns.WordTranslate));
        row->SetWordTranslateMP3(mp3(columns.WordTranslateMP3));
        row->SetSentenceOrg(text(columns.SentenceOrg));
        row->SetSentenceOrgMP3(mp3(columns.SentenceOrgMP3));
        row->SetSentenceTranslate(text(columns.SentenceTranslate));
        row->SetSentenceTranslateMP3(mp3(columns.SentenceTranslateMP3));
        row->SetComment(text(columns.Comment));
        row->SetCommentMP3(mp3(columns.CommentMP3));
        AVocabulary.Rows.push_back(std::move(row));
    }
    words.Close();
}
