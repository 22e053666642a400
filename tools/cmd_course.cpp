// lernado-tool course show: the program's own start-up reading of a course, printed.
#include "tools/Commands.h"

#include "app/CourseStartup.h"
#include "vocabulary/Vocabulary.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Maps each TRow getter to a key of the same name, and both the JSON cards and the text listing
// use the result.
QJsonObject RowToJson(const TRow& ARow)
{
    return QJsonObject{
        {"Id", ARow.Id()},
        {"GroupId", ARow.GroupId()},
        {"WordOrg", ARow.WordOrg()},
        {"WordOrgMP3", ARow.WordOrgMP3()},
        {"WordTranslate", ARow.WordTranslate()},
        {"WordTranslateMP3", ARow.WordTranslateMP3()},
        {"SentenceOrg", ARow.SentenceOrg()},
        {"SentenceOrgMP3", ARow.SentenceOrgMP3()},
        {"SentenceTranslate", ARow.SentenceTranslate()},
        {"SentenceTranslateMP3", ARow.SentenceTranslateMP3()},
        {"Comment", ARow.Comment()},
        {"CommentMP3", ARow.CommentMP3()},
    };
}

QString Yes(bool AValue)
{
    // These Polish yes and no words are used for the two sentence settings in the text output.
    return AValue ? QStringLiteral("TAK") : QStringLiteral("NIE");
}

int Show(const QStringList& AArguments)
{
    // Accepts "--json" and at most one course directory in any order, and any other "--" argument
    // or a second directory prints the usage and exits with 2.
    bool json = false;
    QString dir;
    for (const QString& argument : AArguments) {
        if (argument == QLatin1String("--json"))
            json = true;
        else if (argument.startsWith(QLatin1String("--")) || !dir.isEmpty()) {
            PrintErr(QStringLiteral("Usage: lernado-tool course show [COURSE_DIR] [--json]\n"));
            return 2;
        } else
            dir = argument;
    }
    // The default course is the program's own: the directory of the running program.
    TCourseConfig config;
    TVocabulary vocabulary;
    // An empty dir is passed through as well, and CourseDirectory turns it into the default course
    // directory.
    ReadCourse(CourseDirectory(dir), config, vocabulary);

    if (json) {
        QJsonArray groups;
        for (const auto& group : vocabulary.Groups)
            groups.append(QJsonObject{{"id", group.Id}, {"name", group.Name}});
        QJsonArray cards;
        for (const auto& row : vocabulary.Rows)
            cards.append(RowToJson(*row));
        // The version field holds config.Version only when DatabaseVersion is 2, and it is the
        // literal "1" in every other case, just as in the text output.
        const QJsonObject root{
            {"config",
             QJsonObject{{"version", config.DatabaseVersion == 2 ? config.Version : QStringLiteral("1")},
                         {"title", config.Title},
                         {"picture", config.Picture},
                         {"sentence", config.Sentence},
                         {"sentence_translation", config.SentenceTranslate}}},
            {"groups", groups},
            {"cards", cards},
        };
        // The document is written indented and decoded from UTF-8 so that PrintOut can send it as
        // UTF-8 again.
        PrintOut(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)));
        return 0;
    }

    QString out;
    out += QStringLiteral("Wersja bazy: %1\n")
               .arg(config.DatabaseVersion == 2 ? config.Version : QStringLiteral("1"));
    out += QStringLiteral("Tytuł: %1\n").arg(config.Title);
    out += QStringLiteral("Obrazek: %1\n").arg(config.Picture);
    out += QStringLiteral("Zdania: %1\nTłumaczenia zdań: %2\n")
               .arg(Yes(config.Sentence), Yes(config.SentenceTranslate));
    // Each heading shows its count, for example "Grupy (3):" for three groups.
    out += QStringLiteral("\nGrupy (%1):\n").arg(vocabulary.Groups.size());
    for (const auto& group : vocabulary.Groups)
        out += QStringLiteral("  %1\t%2\n").arg(group.Id).arg(group.Name);
    out += QStringLiteral("\nFiszki (%1):\n").arg(vocabulary.Rows.size());
    for (const auto& row : vocabulary.Rows) {
        // The fields are printed by iterating a QJsonObject, which keeps its keys sorted, so they
        // come out alphabetically, with Comment first and WordTranslateMP3 last, and not in the
        // order RowToJson lists them.
        const QJsonObject fields = RowToJson(*row);
        out += QStringLiteral("  %1\n").arg(row->Id());
        for (auto it = fields.begin(); it != fields.end(); ++it)
            out += QStringLiteral("    %1: %2\n").arg(it.key(), it.value().toVariant().toString());
    }
    PrintOut(out);
    return 0;
}

} // namespace

// "show" and "build" pass the remaining arguments to their handler, and "--help" prints the usage
// to stdout with 0. Anything else, including no arguments, prints the usage to stderr with 2.
int RunCourseCommand(const QStringList& AArguments)
{
    if (!AArguments.isEmpty() && AArguments.first() == QLatin1String("show"))
        return Show(AArguments.mid(1));
    if (!AArguments.isEmpty() && AArguments.first() == QLatin1String("build"))
        return RunCourseBuildCommand(AArguments.mid(1));
    const QString usage =
        QStringLiteral("Usage: lernado-tool course show [COURSE_DIR] [--json]\n"
                       "       lernado-tool course build SOURCE --out DIR [OPTIONS]  (--help for more)\n");
    if (!AArguments.isEmpty() && AArguments.first() == QLatin1String("--help")) {
        PrintOut(usage);
        return 0;
    }
    PrintErr(usage);
    return 2;
}
