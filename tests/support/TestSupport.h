#pragma once

#include "platform/Dialogs.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The fixtures folder tests/data.
QString TestDataDir();
// The lernado-tool binary of this build.
QString ToolPath();

QByteArray ReadFileBytes(const QString& AFileName);
void WriteFileBytes(const QString& AFileName, const QByteArray& AData);

// Runs a program, answers its exit status; output and errors go to the given strings.
int RunProgram(const QString& AProgram, const QStringList& AArguments, QString* AOut = nullptr,
               QString* AErr = nullptr, int ATimeoutMs = 120000);

// The Python interpreter that has mutagen (Debian's), or empty when there is none.
QString MutagenPython();

// Runs a Python script with mutagen on AFileName (and AMore arguments) and answers the JSON it
// prints; throws when the script fails.
QJsonObject RunMutagenScript(const char* AScript, const QString& AFileName, const QStringList& AMore = {});

// Bytes that look like no tag: eight MPEG frame headers with a payload counting from ASeed.
QByteArray FakeMpegAudio(int ASeed);

// Expects ffprobe, mediainfo and mutagen to report AFileName's length within 1% of ASeconds
// (the length of a full decode).
void ExpectReportedLength(const QString& AFileName, double ASeconds);

// Records every dialog instead of showing it, for as long as it lives.
class TRecordingDialogs : public TDialogs {
public:
    TRecordingDialogs() { SetDialogs(this); }
    ~TRecordingDialogs() override { SetDialogs(nullptr); }
    struct TCall {
        QString Kind; // "error", "information", "question", "save"
        QString Caption;
        QString Message;
    };
    QList<TCall> Calls;
    bool YesAnswer = true;
    QString SaveAnswer;

    void ShowError(const QString& ACaption, const QString& AMessage) override
    {
        Calls.append({"error", ACaption, AMessage});
    }
    void ShowInformation(const QString& ACaption, const QString& AMessage) override
    {
        Calls.append({"information", ACaption, AMessage});
    }
    bool AskYesNo(const QString& ACaption, const QString& AMessage) override
    {
        Calls.append({"question", ACaption, AMessage});
        return YesAnswer;
    }
    QString AskSaveFileName(const QString& ATitle, const QString& AFilter, const QString&,
                            const QString&) override
    {
        Calls.append({"save", ATitle, AFilter});
        return SaveAnswer;
    }
};

#include <ostream>
// Readable QString values in test failure messages.
inline void PrintTo(const QString& AText, std::ostream* AStream)
{
    *AStream << '"' << AText.toStdString() << '"';
}
