#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The one media player of the browse page: a small command interface in the manner of a
// multimedia control device. Play() returns at once; Notify() follows when playback ends and
// after other commands; the receiver re-arms the notification after each one.
class TMediaPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TMediaPlayer() override = default;

    virtual void SetFileName(const QString& AFileName) = 0;
    virtual QString FileName() const = 0;
    // Stops playback and releases the file; nothing happens when nothing is open.
    virtual void Close() = 0;
    // Opens the file; throws ELernadoError carrying the player's message when it cannot.
    virtual void Open() = 0;
    virtual void SetPosition(qint64 AMilliseconds) = 0;
    virtual void Play() = 0;
    virtual bool IsPlaying() const = 0;
    virtual qint64 Position() const = 0;
    virtual qint64 Length() const = 0;
    // Enables the notification for the next command.
    virtual void ReArmNotify() = 0;

signals:
    void Notify();
};

// A player for tests and for running without sound: records every command, plays nothing, and
// lets the caller deliver notifications.
class TFakeMediaPlayer : public TMediaPlayer {
    Q_OBJECT
public:
    using TMediaPlayer::TMediaPlayer;

    void SetFileName(const QString& AFileName) override { FFileName = AFileName; }
    QString FileName() const override { return FFileName; }
    void Close() override;
    void Open() override;
    void SetPosition(qint64 AMilliseconds) override { FPosition = AMilliseconds; }
    void Play() override;
    bool IsPlaying() const override { return FPlaying; }
    qint64 Position() const override { return FPosition; }
    qint64 Length() const override { return FLength; }
    void ReArmNotify() override { FArmed = true; }

    // Every file that started playing, in order.
    QStringList Played;
    // Commands as text ("open NAME", "close", "play"), in order.
    QStringList Commands;
    // When set, Open() fails with this message.
    QString OpenError;

    // Finishes the current recording as a real player would: position at length, then Notify.
    void FinishPlayback();
    // Delivers a notification that is not an end of playback.
    void NotifyOther() { Fire(); }
    bool Armed() const { return FArmed; }

private:
    void Fire();
    QString FFileName;
    bool FOpen = false;
    bool FPlaying = false;
    bool FArmed = true;
    qint64 FPosition = 0;
    qint64 FLength = 0;
};
