/*
 * Each fake command is logged in Commands before anything else happens, so even an Open that then
 * throws appears there; Fire() delivers Notify only once per ReArmNotify.
 */
#include "platform/MediaPlayer.h"

#include "platform/LernadoError.h"

void TFakeMediaPlayer::Close()
{
    Commands << QStringLiteral("close");
    FOpen = false;
    FPlaying = false;
}

void TFakeMediaPlayer::Open()
{
    Commands << QStringLiteral("open ") + FFileName;
    if (!OpenError.isEmpty())
        throw ELernadoError(OpenError);
    FOpen = true;
    FPosition = 0;
    // A fixed length of 1000 ms gives tests a known end for positions and FinishPlayback.
    FLength = 1000;
}

void TFakeMediaPlayer::Play()
{
    Commands << QStringLiteral("play");
    if (!FOpen)
        return;
    FPlaying = true;
    Played << FFileName;
}

void TFakeMediaPlayer::FinishPlayback()
{
    FPosition = FLength;
    Fire();
}

void TFakeMediaPlayer::Fire()
{
    if (!FArmed)
        return;
    FArmed = false;
    emit Notify();
}
