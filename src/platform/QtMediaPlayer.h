/*
 * Adapts QMediaPlayer to the command interface. The player and its audio output are children of
 * this object. durationChanged keeps the last positive length. End of media sets a flag that holds
 * IsPlaying true and Position at Length until the next Close, Open or Play.
 */
#pragma once

#include "platform/MediaPlayer.h"

class QMediaPlayer;
class QAudioOutput;

// The player on Qt Multimedia (GStreamer on Linux).
class TQtMediaPlayer : public TMediaPlayer {
    Q_OBJECT
public:
    explicit TQtMediaPlayer(QObject* AParent = nullptr);
    ~TQtMediaPlayer() override;

    void SetFileName(const QString& AFileName) override { FFileName = AFileName; }
    QString FileName() const override { return FFileName; }
    void Close() override;
    void Open() override;
    void SetPosition(qint64 AMilliseconds) override;
    void Play() override;
    bool IsPlaying() const override;
    qint64 Position() const override;
    qint64 Length() const override;
    void ReArmNotify() override { FArmed = true; }

private:
    void Fire();
    QMediaPlayer* FPlayer;
    QAudioOutput* FOutput;
    QString FFileName;
    qint64 FDuration = 0;
    bool FArmed = true;
    bool FEnded = false;
};
