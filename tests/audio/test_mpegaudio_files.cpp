// The stream analysis on small real files made with lame (and one Layer II file from ffmpeg),
// checked against the durations ffprobe measured when the files were made.
#include "audio/mpegaudio.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

QString Fixture(const char* AName)
{
    return QDir(TestDataDir()).filePath(QStringLiteral("mp3/") + AName);
}

struct TFileCase {
    const char* File;
    const char* Version;
    const char* Layer;
    int SampleRate;
    const char* Mode;
    const char* Vbr; // "" without a Xing or VBRI header
    int VbrFrames;
    bool HeaderFrame; // Xing, Info or VBRI in the first frame
    bool Checksum;
    qint64 ID3v2Size;
    bool ID3v1;
    double Ffprobe; // format duration in seconds as ffprobe reported it
    const char* Encoder;
};

// How the files were made is in tests/data/mp3/README.
const TFileCase Files[] = {
    // 64 kbit/s is the lowest rate at which lame's Info header fits into a frame.
    {"cbr_mpeg1_joint_info.mp3", "MPEG 1", "Layer III", 44100, "Joint Stereo", "", 0, true, false, 0, false,
     0.496327, "LAME 3.10"},
    {"cbr_mpeg1_stereo_noinfo.mp3", "MPEG 1", "Layer III", 44100, "Stereo", "", 0, false, false, 0, false,
     1.045000, "Blade"},
    {"cbr_mpeg2_mono_short.mp3", "MPEG 2", "Layer III", 22050, "Mono", "", 0, false, false, 0, false,
     1.071000, "FhG"},
    {"cbr_mpeg25_mono_8k.mp3", "MPEG 2.5", "Layer III", 8000, "Mono", "", 0, false, false, 0, false, 1.152000,
     "LAME 3.10"},
    {"vbr_mpeg1_mono.mp3", "MPEG 1", "Layer III", 44100, "Mono", "Xing", 28, true, false, 0, false, 0.731429,
     "LAME 3.10"},
    {"vbr_mpeg1_mono_crc.mp3", "MPEG 1", "Layer III", 44100, "Mono", "Xing", 28, true, true, 0, false,
     0.731429, "LAME 3.10"},
    {"vbr_mpeg2_joint_24k.mp3", "MPEG 2", "Layer III", 24000, "Joint Stereo", "Xing", 40, true, false, 0,
     false, 0.960000, "LAME 3.10"},
    {"vbr_mpeg25_joint.mp3", "MPEG 2.5", "Layer III", 11025, "Joint Stereo", "Xing", 18, true, false, 0,
     false, 0.940408, "LAME 3.10"},
    {"tagged_mpeg1_mono_48k.mp3", "MPEG 1", "Layer III", 48000, "Mono", "", 0, false, false, 299, true,
     0.872000, "FhG"},
    {"layer2_mpeg2_mono.mp2", "MPEG 2", "Layer II", 22050, "Mono", "", 0, false, false, 0, false, 1.044750,
     "FhG"},
};

TEST(TMPEGaudioFiles, RealFilesAgainstFfprobe)
{
    for (const auto& row : Files) {
        SCOPED_TRACE(row.File);
        TMPEGaudio audio;
        ASSERT_TRUE(audio.ReadFromFile(Fixture(row.File)));
        ASSERT_TRUE(audio.Valid());
        EXPECT_EQ(audio.Version(), row.Version);
        EXPECT_EQ(audio.Layer(), row.Layer);
        EXPECT_EQ(audio.SampleRate(), row.SampleRate);
        EXPECT_EQ(audio.ChannelMode(), row.Mode);
        EXPECT_EQ(audio.VBR().Found ? audio.VBR().ID : QString(), row.Vbr);
        EXPECT_EQ(audio.VBR().Frames, row.VbrFrames);
        EXPECT_EQ(audio.HeaderFrame(), row.HeaderFrame);
        EXPECT_EQ(audio.Frame().ProtectionBit, row.Checksum);
        EXPECT_EQ(audio.ID3v2().Size(), row.ID3v2Size);
        EXPECT_EQ(audio.ID3v1().Exists(), row.ID3v1);
        EXPECT_EQ(audio.Encoder(), row.Encoder);
        // ffprobe leaves out an Info frame that a constant-bit-rate file is measured with.
        const double infoFrame = audio.HeaderFrame() && !audio.VBR().Found
                                     ? double(audio.SamplesPerFrame()) / audio.SampleRate()
                                     : 0;
        EXPECT_NEAR(audio.Duration(), row.Ffprobe + infoFrame, 0.0005);
    }
}

TEST(TMPEGaudioFiles, JoinedDurationsAddUpToTheDecodedJoin)
{
    // These four files joined byte for byte decode (ffmpeg) to 135936 samples at 44100 Hz: every
    // Xing and Info frame inside the join is played as a frame of silence. The plain durations
    // miss those two Xing frames.
    const char* const parts[] = {"cbr_mpeg1_stereo_noinfo.mp3", "vbr_mpeg1_mono.mp3",
                                 "cbr_mpeg1_joint_info.mp3", "vbr_mpeg1_mono_crc.mp3"};
    double joined = 0;
    double plain = 0;
    for (const char* part : parts) {
        TMPEGaudio audio;
        ASSERT_TRUE(audio.ReadFromFile(Fixture(part)));
        ASSERT_TRUE(audio.Valid());
        joined += audio.JoinedDuration();
        plain += audio.Duration();
    }
    const double decoded = 135936.0 / 44100;
    EXPECT_NEAR(joined, decoded, 0.001);
    EXPECT_NEAR(plain, decoded - 2 * 1152.0 / 44100, 0.001);
}

} // namespace
