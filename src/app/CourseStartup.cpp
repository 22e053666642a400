/*
 * Carries a course from its encrypted db.dat to loaded data. DecodeDatabase writes the deciphered
 * workbook under a fixed name in the temporary directory, and BuildConnectionString points a
 * workbook connection at it. ReadConfiguration walks the configuration sheet, and RunCourseStartup
 * chains these steps and removes the decoded copy whatever happens. Caller hooks receive the
 * title, the picture name and the open connection at the moment each is known. The temporary name
 * is shared by decoding, connecting and deletion, so these calls must come in that order;
 * ReadCourse is the windowless caller.
 */
#include "app/CourseStartup.h"

#include "app/dbcipher.h"
#include "platform/LernadoError.h"
#include "platform/SafeFile.h"
#include "platform/WorkbookSource.h"
#include "vocabulary/Vocabulary.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <unistd.h>

QString GetTempDir()
{
    // QDir::tempPath may come without a trailing slash, e.g. "/tmp"; one is added so callers can
    // append a bare file name, giving "/tmp/".
    QString dir = QDir::tempPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString GetTempDBFileName()
{
    return GetTempDir() + QStringLiteral("lekeltmpDB.dat");
}

QString GetDBFileName(const QString& AAppDir)
{
    return AAppDir + QStringLiteral("db.dat");
}

bool DecodeDatabase(const QString& AAppDir)
{
    const QByteArray source = SafeFile::ReadWhole(GetDBFileName(AAppDir));
    // The output has exactly the source's size, so the cipher's length check passes; an empty
    // db.dat gives an empty temporary workbook.
    QByteArray plain(source.size(), Qt::Uninitialized);
    const auto length = static_cast<uint32_t>(source.size());
    const bool result = DecryptBuffer(source.constData(), length, plain.data(), DatabaseKey, length);

    // The temporary directory is shared with other users: a stale copy of ours is removed (a link
    // planted under the name is removed, never followed), then the file is created exclusively.
    const QString tempName = GetTempDBFileName();
    const QByteArray path = QFile::encodeName(tempName);
    // ENOENT only means no stale copy exists; any other failure stops here, before a file is
    // created.
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        throw ELernadoError(QStringLiteral("Nie można usunąć starego pliku tymczasowego %1: %2")
                                .arg(tempName, SafeFile::ErrnoText(errno)));
    const int fd = SafeFile::CreateExclusive(tempName);
    if (fd < 0)
        throw ELernadoError(QStringLiteral("Nie można utworzyć pliku tymczasowego %1: %2")
                                .arg(tempName, SafeFile::ErrnoText(errno)));
    qsizetype written = 0;
    // write may store fewer bytes than asked, so the loop resumes at the first unwritten byte; a
    // call interrupted by a signal is simply retried.
    while (written < plain.size()) {
        const ssize_t n =
            ::write(fd, plain.constData() + written, static_cast<size_t>(plain.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero count is treated like an error so the loop cannot spin forever. errno is saved
        // first because close and unlink may overwrite it, and the partial file is removed so no
        // half-written copy stays.
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(path.constData());
            throw ELernadoError(QStringLiteral("Nie można zapisać pliku tymczasowego %1: %2")
                                    .arg(tempName, SafeFile::ErrnoText(error)));
        }
        written += n;
    }
    ::close(fd);
    return result;
}

void DeleteTempDB()
{
    const QString name = GetTempDBFileName();
    if (!QFile::remove(name)) {
        // A symbolic link to a directory under the name is removed as a link.
        const QByteArray path = QFile::encodeName(name);
        ::unlink(path.constData());
    }
}

bool HasOldFormatSwitch(const QStringList& AArguments)
{
    // Only the first character is stripped, so "-oldformat" and "/OLDFORMAT" match while
    // "--OldFormat" does not, its remainder being "-OldFormat".
    for (const QString& argument : AArguments)
        if ((argument.startsWith(QLatin1Char('-')) || argument.startsWith(QLatin1Char('/'))) &&
            argument.mid(1).compare(QLatin1String("OldFormat"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString BuildConnectionString(const QString& ATempDBFileName, bool AOldFormat)
{
    QString connection =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ATempDBFileName +
        QStringLiteral(";Extended Properties=Excel 8.0;Mode=Read;Jet OLEDB:Database Password=\"9371\"");
    if (!AOldFormat)
        connection.replace(QLatin1String("Microsoft.Jet.OLEDB.4.0"),
                           QLatin1String("Microsoft.ACE.OLEDB.12.0"));
    return connection;
}

void ReadConfiguration(TWorkbookConnection& AConnection, const QString& AAppDir, TCourseConfig& AConfig,
                       const TCourseStartupHooks& AHooks)
{
    TWorkbookQuery query(AConnection);
    query.Open(QStringLiteral("SELECT * FROM [Arkusz3$]"));
    // Rows are matched by the text of column 0 and take their value from column 2; rows with any
    // other key are skipped, and a later row with the same key overwrites the earlier one.
    for (; !query.Eof(); query.Next()) {
        const QString key = query.FieldAsString(0);
        if (key == QLatin1String("0")) {
            AConfig.Version = query.FieldAsString(2);
            // Only "2.0" is accepted; without a "0" row DatabaseVersion keeps its default 1.
            if (AConfig.Version != QLatin1String("2.0"))
                throw ELernadoError(QStringLiteral("Nieznana wersja bazy danych: ") + AConfig.Version);
            AConfig.DatabaseVersion = 2;
        } else if (key == QLatin1String("1")) {
            AConfig.Title = query.FieldAsString(2);
            AConfig.HasTitle = true;
            // Hooks run in row order while the query is still open, so a throw from one ends the
            // scan and later rows stay unread.
            if (AHooks.Title)
                AHooks.Title(AConfig.Title);
        } else if (key == QLatin1String("2")) {
            AConfig.Picture = query.FieldAsString(2);
            if (AHooks.Picture)
                AHooks.Picture(AAppDir + AConfig.Picture);
        } else if (key == QLatin1String("3")) {
            // The comparison is exact and case-sensitive: "tak" or an empty cell turns the option
            // off once the row exists; without the row the struct's default stays.
            AConfig.Sentence = query.FieldAsString(2) == QLatin1String("TAK");
        } else if (key == QLatin1String("4")) {
            AConfig.SentenceTranslate = query.FieldAsString(2) == QLatin1String("TAK");
        }
    }
}

void RunCourseStartup(const QString& AAppDir, bool AOldFormat, TWorkbookConnection& AConnection,
                      TCourseConfig& AConfig, const TCourseStartupHooks& AHooks)
{
    // Decoding happens before the try: when it throws, no connection has been opened yet.
    DecodeDatabase(AAppDir);
    try {
        AConnection.SetConnectionString(BuildConnectionString(GetTempDBFileName(), AOldFormat));
        AConnection.Connect();
        ReadConfiguration(AConnection, AAppDir, AConfig, AHooks);
        if (AHooks.Load)
            AHooks.Load(AConnection, AConfig.DatabaseVersion);
        AConnection.Disconnect();
    } catch (...) {
        // Any exception, a hook's included, closes the connection and deletes the decoded copy
        // before being rethrown unchanged.
        AConnection.Disconnect();
        DeleteTempDB();
        throw;
    }
    DeleteTempDB();
}

QImage LoadPicture(const QString& AFileName)
{
    QImageReader reader(AFileName);
    QImage picture = reader.read();
    if (picture.isNull()) {
        const QString reason = reader.error() == QImageReader::FileNotFoundError
                                   ? QStringLiteral("plik nie istnieje")
                                   : QStringLiteral("nieznany lub uszkodzony format obrazka");
        throw ELernadoError(
            QStringLiteral("Nie można wczytać obrazka nagłówka %1: %2.").arg(AFileName, reason));
    }
    return picture;
}

QString CourseDirectory(const QString& ADir)
{
    // A relative ADir is made absolute against the current directory, e.g. "course" run from /work
    // gives "/work/course/", ready for GetDBFileName to append a name.
    QString dir = ADir.isEmpty() ? QCoreApplication::applicationDirPath() : QDir(ADir).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

void ReadCourse(const QString& AAppDir, TCourseConfig& AConfig, TVocabulary& AVocabulary)
{
    TWorkbookConnection connection;
    TCourseStartupHooks hooks;
    // The picture is loaded only so that a missing or unreadable file throws as it would in the
    // window; the image itself is dropped.
    hooks.Picture = [](const QString& AFileName) { LoadPicture(AFileName); };
    hooks.Load = [&](TWorkbookConnection& AConnection, int AVersion) {
        LoadVocabulary(AConnection, AVersion, AVocabulary);
    };
    // The command-line path always uses the newer provider and sets no Title hook, so only AConfig
    // records the title.
    RunCourseStartup(AAppDir, false, connection, AConfig, hooks);
}
