#pragma once

#include <QString>
#include <QStringList>

class QFile;
#include <functional>
#include <memory>
#include <vector>

// One entry of the recording list: a file joined at this place and the text heard in it.
class TMP3FileItem {
public:
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& AValue) { FFileName = AValue; }
    const QString& Word() const { return FWord; }
    void SetWord(const QString& AValue) { FWord = AValue; }
    double Duration() const { return FDuration; }
    void SetDuration(double AValue) { FDuration = AValue; }
    int PauseAfterFile() const { return FPauseAfterFile; }
    void SetPauseAfterFile(int AValue) { FPauseAfterFile = AValue; }
    // Seconds the file occupies inside the joined recording as a player plays it; 0 until
    // the file has been joined.
    double PlayTime() const { return FPlayTime; }
    void SetPlayTime(double AValue) { FPlayTime = AValue; }

private:
    QString FFileName;
    QString FWord;
    double FDuration = 0;
    int FPauseAfterFile = 0;
    double FPlayTime = 0;
};

// The text of a silence item.
inline QString PauseWord()
{
    return QStringLiteral("#PAUSE#");
}

// A log line "[yyyy-mm-dd hh:mm:ss] message" with the local time on the 24-hour clock.
QString FormatLogLine(const QString& AMessage);

// Turns an ordered list of recordings into one training recording: silence items for the pauses,
// a byte-for-byte join, the tag texts, and LRC and TXT companions beside the target.
class TMP3Generator {
public:
    using TOnProgressEvent = std::function<void(int AStep, int ATotal)>;
    // Receives each log line; the page appends it to its log box.
    using TLog = std::function<void(const QString& ALine)>;

    TMP3Generator();
    ~TMP3Generator();

    const QString& FileNameMP3() const { return FFileNameMP3; }
    // Also derives the companion names: the extension changed to ".lrc" and ".txt".
    void SetFileNameMP3(const QString& AValue);
    const QString& FileNameLRC() const { return FFileNameLRC; }
    const QString& FileNameTXT() const { return FFileNameTXT; }
    bool GenerateLRC() const { return FGenerateLRC; }
    void SetGenerateLRC(bool AValue) { FGenerateLRC = AValue; }
    bool GenerateTXT() const { return FGenerateTXT; }
    void SetGenerateTXT(bool AValue) { FGenerateTXT = AValue; }
    void SetOnProgress(TOnProgressEvent AValue) { FOnProgress = std::move(AValue); }
    const QString& ID3_Title() const { return FID3_Title; }
    void SetID3_Title(const QString& AValue) { FID3_Title = AValue; }
    const QString& ID3_Artist() const { return FID3_Artist; }
    void SetID3_Artist(const QString& AValue) { FID3_Artist = AValue; }
    const QString& ID3_Album() const { return FID3_Album; }
    void SetID3_Album(const QString& AValue) { FID3_Album = AValue; }
    const QString& ID3_Genre() const { return FID3_Genre; }
    void SetID3_Genre(const QString& AValue) { FID3_Genre = AValue; }
    const QString& ID3_Year() const { return FID3_Year; }
    void SetID3_Year(const QString& AValue) { FID3_Year = AValue; }
    void SetLog(TLog AValue) { FLog = std::move(AValue); }

    // Appends a recording and the silence items of the pause after it; false (and a log line)
    // when the file does not exist.
    bool AddFile(const QString& AFileName, int APauseAfterFile, const QString& AWord);
    // Builds the recording and its companions. Throws ELernadoError with a Polish message when a
    // file cannot be read or written, or the tag cannot be written; an earlier file of the same
    // name is then left as it was and nothing half-written remains.
    void Generate();

    const std::vector<std::unique_ptr<TMP3FileItem>>& Files() const { return FFiles; }

    static bool IsPauseFile(const QString& AFileName);
    // "mm:ss.xxx"; minutes go on past 59 rather than wrapping at the hour.
    static QString FormatLRCTime(qint64 AMilliseconds);

private:
    void AddToLog(const QString& AMessage);
    void GenerateMP3(QFile& AOut);
    QByteArray LRCFileContent() const;
    QByteArray TXTFileContent() const;

    QString FFileNameMP3;
    QString FFileNameLRC;
    QString FFileNameTXT;
    bool FGenerateTXT = false;
    std::vector<std::unique_ptr<TMP3FileItem>> FFiles;
    bool FGenerateLRC = false;
    TOnProgressEvent FOnProgress;
    QString FID3_Title;
    QString FID3_Artist;
    QString FID3_Album;
    QString FID3_Year;
    QString FID3_Genre;
    TLog FLog;
};
