#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class TWorkbookConnection;

// One flashcard. Recording names are relative to the recording directory and end in ".mp3"
// (an empty cell gives ".mp3").
class TRow {
public:
    const QString& SentenceTranslate() const { return FSentenceTranslate; }
    void SetSentenceTranslate(const QString& AValue) { FSentenceTranslate = AValue; }
    const QString& WordOrg() const { return FWordOrg; }
    void SetWordOrg(const QString& AValue) { FWordOrg = AValue; }
    qint32 Id() const { return FId; }
    void SetId(qint32 AValue) { FId = AValue; }
    const QString& SentenceOrg() const { return FSentenceOrg; }
    void SetSentenceOrg(const QString& AValue) { FSentenceOrg = AValue; }
    const QString& WordTranslate() const { return FWordTranslate; }
    void SetWordTranslate(const QString& AValue) { FWordTranslate = AValue; }
    qint32 GroupId() const { return FGroupId; }
    void SetGroupId(qint32 AValue) { FGroupId = AValue; }
    const QString& WordTranslateMP3() const { return FWordTranslateMP3; }
    void SetWordTranslateMP3(const QString& AValue) { FWordTranslateMP3 = AValue; }
    const QString& SentenceOrgMP3() const { return FSentenceOrgMP3; }
    void SetSentenceOrgMP3(const QString& AValue) { FSentenceOrgMP3 = AValue; }
    const QString& SentenceTranslateMP3() const { return FSentenceTranslateMP3; }
    void SetSentenceTranslateMP3(const QString& AValue) { FSentenceTranslateMP3 = AValue; }
    const QString& WordOrgMP3() const { return FWordOrgMP3; }
    void SetWordOrgMP3(const QString& AValue) { FWordOrgMP3 = AValue; }
    const QString& Comment() const { return FComment; }
    void SetComment(const QString& AValue) { FComment = AValue; }
    const QString& CommentMP3() const { return FCommentMP3; }
    void SetCommentMP3(const QString& AValue) { FCommentMP3 = AValue; }

private:
    QString FSentenceTranslate;
    QString FWordOrg;
    qint32 FId = 0;
    QString FSentenceOrg;
    QString FWordTranslate;
    qint32 FGroupId = 0;
    QString FWordTranslateMP3;
    QString FSentenceOrgMP3;
    QString FSentenceTranslateMP3;
    QString FWordOrgMP3;
    QString FComment;
    QString FCommentMP3;
};

// A thematic group as carried by a group-selector entry; its name is the entry's text.
// Id 0 stands for all groups ("(wszystko)").
class TGroup {
public:
    explicit TGroup(qint32 AId = 0) : FId(AId) {}
    qint32 Id() const { return FId; }
    void SetId(qint32 AValue) { FId = AValue; }

private:
    qint32 FId;
};

// An entry of a group selector: the name shown and its group. The group is owned by whoever
// owns the selector; lists of entries handed between pages do not own it.
struct TGroupEntry {
    QString Name;
    TGroup* Group = nullptr;
};

// Non-owning list of flashcards handed between pages.
using TRowList = QList<TRow*>;

// The text shown for the all-groups entry.
inline QString AllGroupsCaption()
{
    return QStringLiteral("(wszystko)");
}

// What the workbook holds: the flashcards in sheet order and the selector entries in the order
// they open, "(wszystko)" first. Filled by LoadVocabulary.
struct TVocabulary {
    std::vector<std::unique_ptr<TRow>> Rows;
    struct TGroupItem {
        QString Name;
        qint32 Id;
    };
    std::vector<TGroupItem> Groups;
};

// Reads groups and flashcards from the open workbook connection: the groups sheet "[Arkusz2$]"
// for names, the words sheet "[Arkusz1$]" in the layout of ADatabaseVersion (1 or 2). Rows whose
// number (column 0) is 0 or less are skipped; a selector entry opens for every run of equal
// group identifiers. Throws ELernadoError; what was read before the error stays in AVocabulary.
void LoadVocabulary(TWorkbookConnection& AConnection, int ADatabaseVersion, TVocabulary& AVocabulary);
