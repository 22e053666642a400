#pragma once

#include <QString>
#include <QTemporaryDir>

// A course directory made for one test: db.dat encoded from a workbook fixture of
// tests/data/workbooks, a header picture in img/, and an mp3/ folder for recordings.
class TTestCourse {
public:
    // AWorkbook is a file name under tests/data/workbooks; empty leaves db.dat out.
    explicit TTestCourse(const QString& AWorkbook, bool AWithPicture = true);
    // The directory, ending with '/'.
    QString Dir() const { return FDir.path() + QLatin1Char('/'); }
    QString Mp3Dir() const { return Dir() + QStringLiteral("mp3/"); }
    // Creates a (fake) recording file in mp3/.
    void AddRecording(const QString& AName, const QByteArray& AContent = QByteArray("ID3")) const;

private:
    QTemporaryDir FDir;
};

// Points the temporary directory (TMPDIR) at a private folder for the lifetime of the object.
class TPrivateTempDir {
public:
    TPrivateTempDir();
    // Points TMPDIR at an existing folder instead of a new one.
    explicit TPrivateTempDir(const QString& APath);
    ~TPrivateTempDir();
    QString Path() const { return FPath + QLatin1Char('/'); }

private:
    QTemporaryDir FDir;
    QString FPath;
    QByteArray FOld;
    bool FHadOld;
};
