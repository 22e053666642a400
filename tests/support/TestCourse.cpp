/*
 * Builds throwaway course folders for tests and swaps TMPDIR for as long as a TPrivateTempDir
 * lives. TTestCourse creates mp3/ and img/, optionally encodes a workbook fixture into db.dat, and
 * paints a solid header picture. TPrivateTempDir records the old TMPDIR and puts it back on
 * destruction.
 */
#include "support/TestCourse.h"

#include "app/dbcipher.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <stdexcept>

TTestCourse::TTestCourse(const QString& AWorkbook, bool AWithPicture)
{
    QDir dir(FDir.path());
    dir.mkpath(QStringLiteral("mp3"));
    dir.mkpath(QStringLiteral("img"));
    if (!AWorkbook.isEmpty())
        CryptFile(TestDataDir() + QStringLiteral("/workbooks/") + AWorkbook, Dir() + QStringLiteral("db.dat"),
                  DatabaseKey, true);
    if (AWithPicture) {
        QImage picture(400, 56, QImage::Format_RGB32);
        picture.fill(QColor(22, 63, 156));
        // A failed save throws, so a test never runs against a course without its header.
        if (!picture.save(Dir() + QStringLiteral("img/header.png")))
            throw std::runtime_error("cannot write the header picture");
    }
}

void TTestCourse::AddRecording(const QString& AName, const QByteArray& AContent) const
{
    WriteFileBytes(Mp3Dir() + AName, AContent);
}

TPrivateTempDir::TPrivateTempDir() : TPrivateTempDir(QString()) {}

// FDir is declared before FPath, so it already exists when FPath reads its path. FHadOld tells an
// empty TMPDIR apart from an unset one.
TPrivateTempDir::TPrivateTempDir(const QString& APath)
    : FPath(APath.isEmpty() ? FDir.path() : APath), FOld(qgetenv("TMPDIR")),
      FHadOld(qEnvironmentVariableIsSet("TMPDIR"))
{
    qputenv("TMPDIR", QFile::encodeName(FPath));
}

TPrivateTempDir::~TPrivateTempDir()
{
    if (FHadOld)
        qputenv("TMPDIR", FOld);
    else
        qunsetenv("TMPDIR");
}
