#pragma once

#include <QStringList>

// One function per command of lernado-tool. Each receives the arguments after the command name
// and answers the process exit status. Usage errors answer 2, failures 1.
int RunDbCommand(const QStringList& AArguments);
int RunCourseCommand(const QStringList& AArguments);
int RunMp3InfoCommand(const QStringList& AArguments);
// "course build", dispatched by RunCourseCommand.
int RunCourseBuildCommand(const QStringList& AArguments);
int RunId3Command(const QStringList& AArguments);

// Shared output helpers: UTF-8 on stdout and stderr.
void PrintOut(const QString& AText);
void PrintErr(const QString& AText);
