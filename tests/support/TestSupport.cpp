#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <stdexcept>

QString TestDataDir()
{
    return qEnvironmentVariable("LERNADO_TEST_DATA", QStringLiteral(LERNADO_SOURCE_TESTS "/data"));
}

QString ToolPath()
{
    return qEnvironmentVariable("LERNADO_TOOL");
}

QByteArray ReadFileBytes(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + AFileName.toStdString());
    return file.readAll();
}

void WriteFileBytes(const QString& AFileName, const QByteArray& AData)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(AData) != AData.size())
        throw std::runtime_error("cannot write " + AFileName.toStdString());
}

int RunProgram(const QString& AProgram, const QStringList& AArguments, QString* AOut, QString* AErr,
               int ATimeoutMs)
{
    QProcess process;
    process.start(AProgram, AArguments);
    if (!process.waitForStarted(ATimeoutMs) || !process.waitForFinished(ATimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (AOut)
        *AOut = QString::fromUtf8(process.readAllStandardOutput());
    if (AErr)
        *AErr = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
