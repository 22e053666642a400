#include "platform/QtMediaPlayer.h"

#include "platform/LernadoError.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

TQtMediaPlayer::TQtMediaPlayer(QObject* AParent)
    : TMediaPlayer(AParent), FPlayer(new QMediaPlayer(this)), FOutput(new QAudioOutput(this))
{
    FPlayer->setAudioOutput(FOutput);
    // duration() may still be 0 at the end when play() came before the media was loaded, so the
    // length is taken from durationChanged.
    connect(FPlayer, &QMediaPlayer::durationChanged, this, [this](qint64 ADuration) {
        if (ADuration > 0)
            FDuration = ADuration;
    });
    connect(FPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus AStatus) {
        if (AStatus == QMediaPlayer::EndOfMedia) {
            FEnded = true;
            Fire();
        }
    });
}

TQtMediaPlayer::~TQtMediaPlayer()
{
    FPlayer->stop();
}

void TQtMediaPlayer::Close()
{
    FEnded = false;
    if (FPlayer->source().isEmpty())
        return;
    FPlayer->stop();
    FPlayer->setSource(QUrl());
}

void TQtMediaPlayer::Open()
{
    FEnded = false;
    FDuration = 0;
    FPlayer->setSource(QUrl::fromLocalFile(FFileName));
    if (FPlayer->error() != QMediaPlayer::NoError)
        throw ELernadoError(FPlayer->errorString());
}

void TQtMediaPlayer::SetPosition(qint64 AMilliseconds)
{
    FPlayer->setPosition(AMilliseconds);
}

void TQtMediaPlayer::Play()
{
    FEnded = false;
    FPlayer->play();
    if (FPlayer->error() != QMediaPlayer::NoError)
        throw ELernadoError(FPlayer->errorString());
}

// After the end of media the player has stopped, but a multimedia device still reports the
// playing mode with the position at the length; the play-list advances on exactly that.
bool TQtMediaPlayer::IsPlaying() const
{
    return FEnded || FPlayer->playbackState() == QMediaPlayer::PlayingState;
}

qint64 TQtMediaPlayer::Position() const
{
    return FEnded ? Length() : FPlayer->position();
}

qint64 TQtMediaPlayer::Length() const
{
    return FDuration > 0 ? FDuration : FPlayer->duration();
}

void TQtMediaPlayer::Fire()
{
    if (!FArmed)
        return;
    FArmed = false;
    emit Notify();
}
