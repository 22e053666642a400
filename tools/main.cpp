// lernado-tool: the command-line companion of the program, on the same libraries.
#include "tools/Commands.h"

#include "platform/LernadoError.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>

namespace {

// One subcommand: the name matched on the command line, the function that receives the remaining
// arguments, and its entry in the overall usage.
struct TCommand {
    const char* Name;
    int (*Run)(const QStringList&);
    const char* Help;
};

// Entries are listed in the usage in this order, and the course entry's help spans two lines.
const TCommand Commands[] = {
    {"db", RunDbCommand,
     "db decode DB_DAT OUT_XLS | db encode IN_XLS OUT_DAT   decode or encode a course database"},
    {"course", RunCourseCommand,
     "course show [COURSE_DIR] [--json]                  read a course as the program does\n"
     "  course build SOURCE --out DIR [OPTIONS]            build a course from a spreadsheet"},
    {"generate", RunGenerateCommand,
     "generate [--course DIR] (--all|--group ID|--cards ID,...) [OPTIONS] -o OUT.mp3   make a training "
     "recording"},
    {"mp3info", RunMp3InfoCommand,
     "mp3info [--json] FILE...                           measure MP3 files as the recording generator does"},
    {"id3", RunId3Command,
     "id3 show [--json] FILE | set FILE [OPTIONS] | remove FILE   an MP3 file's ID3v2 tag"},
};

void PrintUsage(FILE* AStream)
{
    std::fprintf(AStream, "Usage: lernado-tool COMMAND [ARGUMENTS]\n\nCommands:\n");
    for (const TCommand& command : Commands)
        std::fprintf(AStream, "  %s\n", command.Help);
    std::fprintf(AStream, "\nlernado-tool COMMAND --help shows a command's own usage.\n");
}

} // namespace

void PrintOut(const QString& AText)
{
    // The text is written as UTF-8 bytes straight through stdio, with no conversion to the
    // terminal's locale.
    const QByteArray text = AText.toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
}

void PrintErr(const QString& AText)
{
    const QByteArray text = AText.toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
}

int main(int argc, char* argv[])
{
    // QCoreApplication must exist before arguments() is read; mid(1) drops the program name.
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help") ||
        arguments.first() == QLatin1String("-h")) {
        // No arguments is an error, with the usage on standard error and exit 2; --help or -h
        // prints it to standard output with exit 0.
        PrintUsage(arguments.isEmpty() ? stderr : stdout);
        return arguments.isEmpty() ? 2 : 0;
    }
    const QString name = arguments.takeFirst();
    for (const TCommand& command : Commands) {
        if (name == QLatin1String(command.Name)) {
            // An ELernadoError thrown within a command ends it with its message and exit 1; other
            // exceptions are not caught here.
            try {
                return command.Run(arguments);
            } catch (const ELernadoError& error) {
                PrintErr(error.Message() + QLatin1Char('\n'));
                return 1;
            }
        }
    }
    // An unknown command prints its name and the full usage, with exit 2.
    PrintErr(QStringLiteral("lernado-tool: nieznane polecenie „%1”\n").arg(name));
    PrintUsage(stderr);
    return 2;
}
