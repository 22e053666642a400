#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class TWorkbookConnection;
struct TVocabulary;

// File names of start-up. Directories end with a path separator.
QString GetTempDir();
QString GetTempDBFileName();
QString GetDBFileName(const QString& AAppDir);
// Decodes db.dat of AAppDir into the temporary workbook, which is created afresh, owner-only and
// without following a link planted under its name. Throws ELernadoError when a file cannot be
// read or written; answers the cipher's result.
bool DecodeDatabase(const QString& AAppDir);
void DeleteTempDB();

// True when an argument is "-" or "/" followed by "OldFormat" in any letter case.
bool HasOldFormatSwitch(const QStringList& AArguments);
// The workbook connection string for the temporary workbook, with ACE 12.0 unless AOldFormat.
QString BuildConnectionString(const QString& ATempDBFileName, bool AOldFormat);

// What the configuration sheet set.
struct TCourseConfig {
    QString Version; // value of the "0" row, empty when there is none
    int DatabaseVersion = 1;
    QString Title; // value of the "1" row
    bool HasTitle = false;
    QString Picture;                // value of the "2" row, relative to the application directory
    bool Sentence = true;           // "3" row
    bool SentenceTranslate = false; // "4" row
};

// The start-up road from db.dat to loaded flashcards, shared by the main window and the
// command-line tool. Each hook runs at its step; a throw from a hook ends start-up there.
struct TCourseStartupHooks {
    // Step 6, the moment the "1" row is read.
    std::function<void(const QString& ATitle)> Title;
    // Step 6, the moment the "2" row is read, with the picture's full name; throws when it
    // cannot be loaded.
    std::function<void(const QString& AFileName)> Picture;
    // Step 7, with the connection still open and the database version known.
    std::function<void(TWorkbookConnection& AConnection, int ADatabaseVersion)> Load;
};

// Runs: decode db.dat into the temporary workbook, connect, read the configuration sheet,
// load, disconnect, delete the temporary workbook. On failure the connection is closed and the
// temporary workbook deleted before the error (ELernadoError) passes on, so the decoded database
// is never left behind.
void RunCourseStartup(const QString& AAppDir, bool AOldFormat, TWorkbookConnection& AConnection,
                      TCourseConfig& AConfig, const TCourseStartupHooks& AHooks);

// Reads the configuration sheet "[Arkusz3$]" of the open connection into AConfig.
void ReadConfiguration(TWorkbookConnection& AConnection, const QString& AAppDir, TCourseConfig& AConfig,
                       const TCourseStartupHooks& AHooks);

// Loads the header picture; its format follows the file's extension (BMP, JPEG, PNG among
// others). Throws ELernadoError with the message the program shows when it cannot.
QImage LoadPicture(const QString& AFileName);

// A course directory as start-up uses it: absolute, ending with '/'; empty means the directory of
// the running program.
QString CourseDirectory(const QString& ADir);

// The program's whole start-up reading of a course, without a window: configuration (the header
// picture loaded and checked), groups and flashcards. Throws ELernadoError with the message the
// program would show.
void ReadCourse(const QString& AAppDir, TCourseConfig& AConfig, TVocabulary& AVocabulary);
