// lernado-tool db: the course database cipher in both directions.
#include "tools/Commands.h"

#include "app/dbcipher.h"

int RunDbCommand(const QStringList& AArguments)
{
    // Usage text printed both by --help, to standard output, and after malformed arguments, to
    // standard error.
    const QString usage = QStringLiteral("Usage: lernado-tool db decode DB_DAT OUT_XLS\n"
                                         "       lernado-tool db encode IN_XLS OUT_DAT\n");
    // --help alone prints the usage and succeeds with exit 0.
    if (AArguments.size() == 1 && AArguments.first() == QLatin1String("--help")) {
        PrintOut(usage);
        return 0;
    }
    // Any other shape than three arguments led by decode or encode is a usage error with exit 2.
    if (AArguments.size() != 3 ||
        (AArguments[0] != QLatin1String("decode") && AArguments[0] != QLatin1String("encode"))) {
        PrintErr(usage);
        return 2;
    }
    // The last argument is true only for encode, so one call serves both directions.
    CryptFile(AArguments[1], AArguments[2], DatabaseKey, AArguments[0] == QLatin1String("encode"));
    return 0;
}
