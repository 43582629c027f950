// Sound loading and the output's mix, read back from SDL's dummy and disk devices. Runs with its
// own main: the same program, started again with TROV_AUDIO_CHILD set, is the child process for
// the cases that need a fresh output (no device, the end of the program).
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/app.h"
#include "kit/audio.h"
#include "kit/resources.h"

extern char** environ;

using namespace kit;
using namespace std::chrono_literals;

namespace {

constexpr double kPi = 3.14159265358979323846;

// --- WAV data made in the test ---------------------------------------------------------------

struct Layout {
    const char* label;
    int rate;
    int channels;
    int bits;  // 8 (unsigned), 16 (signed) or 32 (float)
};

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(std::uint8_t(v)), out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) { put16(out, v & 0xffff), put16(out, v >> 16); }
void putTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// A WAV file holding `mono` (values from -1 to +1) on every channel.
std::vector<std::uint8_t> makeWav(const Layout& f, const std::vector<double>& mono) {
    std::vector<std::uint8_t> data;
    for (double v : mono)
        for (int c = 0; c < f.channels; ++c) {
            if (f.bits == 8) {
                data.push_back(std::uint8_t(std::lround(128 + v * 127)));
            } else if (f.bits == 16) {
                put16(data, unsigned(std::uint16_t(std::int16_t(std::lround(v * 32767)))));
            } else {
                float x = float(v);
                std::uint32_t u;
                std::memcpy(&u, &x, 4);
                put32(data, u);
            }
        }
    const unsigned blockAlign = unsigned(f.channels * f.bits / 8);
    std::vector<std::uint8_t> wav;
    putTag(wav, "RIFF");
    put32(wav, std::uint32_t(4 + 8 + 16 + 8 + data.size()));
    putTag(wav, "WAVE");
    putTag(wav, "fmt ");
    put32(wav, 16);
    put16(wav, f.bits == 32 ? 3 : 1);  // IEEE float or PCM
    put16(wav, unsigned(f.channels));
    put32(wav, std::uint32_t(f.rate));
    put32(wav, std::uint32_t(f.rate) * blockAlign);
    put16(wav, blockAlign);
    put16(wav, unsigned(f.bits));
    putTag(wav, "data");
    put32(wav, std::uint32_t(data.size()));
    wav.insert(wav.end(), data.begin(), data.end());
    return wav;
}

// A sine with 5 ms ramps at both ends, so it starts and stops without a click.
std::vector<double> tone(double hz, double seconds, double level, int rate = 44100) {
    const int n = int(std::lround(seconds * rate));
    const int ramp = rate / 200;
    std::vector<double> out(std::size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        double envelope = std::min({1.0, double(i) / ramp, double(n - 1 - i) / ramp});
        out[std::size_t(i)] = level * envelope * std::sin(2 * kPi * hz * i / rate);
    }
    return out;
}

const Layout kCd{"16-bit stereo 44.1 kHz", 44100, 2, 16};

// A data source that owns its bytes.
DataSourceRef bytesSource(const std::string& name, std::vector<std::uint8_t> bytes) {
    struct Held {
        std::vector<std::uint8_t> bytes;
        DataSource source;
    };
    auto held = std::make_shared<Held>(Held{std::move(bytes), DataSource(name, nullptr, 0)});
    held->source = DataSource(name, held->bytes.data(), held->bytes.size());
    return DataSourceRef(held, &held->source);
}

audio::SourceRef loadTone(double hz, double seconds, double level, const Layout& f = kCd) {
    return audio::load(bytesSource("tone.wav", makeWav(f, tone(hz, seconds, level, f.rate))));
}

// --- reading the mix back ----------------------------------------------------------------------

// The amplitude of the `hz` component of the first channel over frames [first, end).
double amplitudeAt(const audio::MixedFrames& m, double hz, std::size_t first, std::size_t end) {
    double re = 0, im = 0;
    for (std::size_t f = first; f < end; ++f) {
        double x = m.samples[f * std::size_t(m.channels)] / 32768.0;
        double phase = 2 * kPi * hz * double(f) / m.rate;
        re += x * std::cos(phase), im += x * std::sin(phase);
    }
    return 2 * std::hypot(re, im) / double(end - first);
}

// The first and one past the last frame that is not silent; {0, 0} for silence.
std::pair<std::size_t, std::size_t> soundingSpan(const audio::MixedFrames& m) {
    std::size_t first = SIZE_MAX, last = 0;
    for (std::size_t i = 0; i < m.samples.size(); ++i)
        if (m.samples[i] != 0) first = std::min(first, i), last = i;
    if (first == SIZE_MAX) return {0, 0};
    return {first / std::size_t(m.channels), last / std::size_t(m.channels) + 1};
}

bool waitUntilEnded(const std::vector<audio::TrackRef>& tracks, std::chrono::milliseconds limit = 5000ms) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        bool any = false;
        for (const auto& t : tracks) any = any || t->isPlaying();
        if (!any) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
}

// Plays the sources one after the other, `gap` apart, and returns the whole mix from just before
// the first until a little after the last has ended.
audio::MixedFrames playAndRecord(const std::vector<audio::SourceRef>& sources, std::chrono::milliseconds gap = 0ms) {
    audio::captureMixedOutput(true);
    std::vector<audio::TrackRef> tracks;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (i) std::this_thread::sleep_for(gap);
        tracks.push_back(audio::Output::play(sources[i]));
        EXPECT_TRUE(tracks.back()->isPlaying()) << "play " << i << " did not start; no dummy device?";
    }
    EXPECT_TRUE(waitUntilEnded(tracks)) << "still playing after 5 s";
    // The last mix may still be on its way to the record when the channel reports its end.
    std::this_thread::sleep_for(100ms);
    audio::MixedFrames mix = audio::takeCapturedFrames();
    audio::captureMixedOutput(false);
    return mix;
}

// --- the child process ---------------------------------------------------------------------

struct ChildRun {
    int status = -1;
    std::string out;
};

// Runs this program again in `mode`, without the parent's SDL_AUDIODRIVER and SDL_DISKAUDIOFILE and
// with the given environment settings added; collects its standard output.
ChildRun runChild(const std::string& mode, const std::vector<std::string>& settings) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        if (s.rfind("SDL_AUDIODRIVER=", 0) != 0 && s.rfind("SDL_DISKAUDIOFILE=", 0) != 0) env.push_back(s);
    }
    env.push_back("TROV_AUDIO_CHILD=" + mode);
    env.insert(env.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    ChildRun run;
    char buf[4096];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) run.out.append(buf, std::size_t(n));
    close(pipeFds[0]);
    if (spawned == 0) waitpid(pid, &run.status, 0);
    return run;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Without a device: what the kit does, one line per step, on standard output (which is also the
// kit's console, so its one message lands in the same transcript).
int childWithoutDevice() {
    auto source = loadTone(440, 0.25, 0.5);
    std::cout << "duration " << std::lround(source->getDuration() * 1000) << " ms" << std::endl;
    try {
        audio::load(bytesSource("bad.wav", {'n', 'o', 'p', 'e'}));
        std::cout << "bad data loaded" << std::endl;
    } catch (const audio::IoExceptionFailedLoad& e) {
        std::cout << "bad data: " << e.what() << std::endl;
    }
    audio::captureMixedOutput(true);
    for (int i = 0; i < 2; ++i) std::cout << "playing " << audio::Output::play(source)->isPlaying() << std::endl;
    audio::MixedFrames mix = audio::takeCapturedFrames();
    std::cout << "captured " << mix.samples.size() << " at " << mix.rate << std::endl;
    return 0;
}

// Ends the program while a sound plays, with a source still held by a static object.
int childExitWhilePlaying() {
    static audio::SourceRef held = loadTone(440, 2.0, 0.5);
    if (!audio::Output::play(held)->isPlaying()) return 2;
    std::this_thread::sleep_for(400ms);
    return 0;
}

int child(const std::string& mode) {
    try {
        if (mode == "no-device") return childWithoutDevice();
        if (mode == "exit-while-playing") return childExitWhilePlaying();
        std::cout << "unknown mode " << mode << std::endl;
    } catch (const std::exception& e) {
        std::cout << "threw: " << e.what() << std::endl;
    }
    return 1;
}

}  // namespace

// --- with the dummy device ---------------------------------------------------------------------

TEST(AudioOutput, MixHoldsTheSoundThatWasPlayed) {
    struct Row {
        double hz, other;
    } rows[] = {{440, 1760}, {1760, 440}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.hz);
        audio::MixedFrames mix = playAndRecord({loadTone(r.hz, 0.3, 0.5)});
        ASSERT_EQ(mix.rate, 44100);
        ASSERT_EQ(mix.channels, 2);
        auto [first, end] = soundingSpan(mix);
        ASSERT_GT(end, first) << "the mix was silent";
        EXPECT_NEAR(double(end - first) / mix.rate, 0.3, 0.01);
        EXPECT_NEAR(amplitudeAt(mix, r.hz, first, end), 0.5, 0.05);
        EXPECT_LT(amplitudeAt(mix, r.other, first, end), 0.01);
    }
}

// The game's own sounds, embedded and loaded as the game does (no extension hint), reach the
// device sample for sample.
TEST(AudioOutput, GameSoundsReachTheMixUnchanged) {
    struct Row {
        const char* name;
        int id;
    } rows[] = {{"../resources/sfx1.wav", 160}, {"../resources/sfx2.wav", 161}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DataSourceRef data = app::loadResource(r.name, r.id, "CI_AUDIO");
        SDL_AudioSpec spec{};
        Uint8* raw = nullptr;
        Uint32 length = 0;
        ASSERT_TRUE(SDL_LoadWAV_RW(SDL_RWFromConstMem(data->data(), int(data->size())), 1, &spec, &raw, &length));
        std::vector<std::int16_t> expected(length / 2);
        std::memcpy(expected.data(), raw, length);
        SDL_FreeWAV(raw);
        ASSERT_EQ(spec.format, AUDIO_S16LSB);
        ASSERT_EQ(spec.channels, 2);

        audio::SourceRef sound = audio::load(data);
        EXPECT_NEAR(sound->getDuration(), double(expected.size() / 2) / 44100, 1e-9);
        audio::MixedFrames mix = playAndRecord({sound});
        ASSERT_EQ(mix.channels, 2);

        audio::MixedFrames want{44100, 2, expected};
        auto [wantFirst, wantEnd] = soundingSpan(want);
        auto [first, end] = soundingSpan(mix);
        ASSERT_EQ(end - first, wantEnd - wantFirst);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < (end - first) * 2; ++i)
            differing += mix.samples[first * 2 + i] != expected[wantFirst * 2 + i];
        EXPECT_EQ(differing, 0u);
    }
}

TEST(AudioOutput, OverlappingPlaysAreAllHeard) {
    // Two tones, the second started 200 ms into the first. Where they overlap, both sound at their
    // own level; the times are read from the mix itself, as the device's thread keeps its own pace.
    audio::SourceRef low = loadTone(440, 0.6, 0.3), high = loadTone(1760, 0.6, 0.3);
    audio::MixedFrames mix = playAndRecord({low, high}, 200ms);
    auto [first, end] = soundingSpan(mix);
    ASSERT_GT(end, first) << "the mix was silent";
    EXPECT_GE(end - first, std::size_t(0.6 * mix.rate)) << "the second play cut the first short";
    const std::size_t window = 2048;
    int both = 0, highAlone = 0;
    for (std::size_t f = first; f + window <= end; f += window / 2) {
        double a = amplitudeAt(mix, 440, f, f + window), b = amplitudeAt(mix, 1760, f, f + window);
        both += std::abs(a - 0.3) < 0.03 && std::abs(b - 0.3) < 0.03;
        highAlone += a < 0.01 && std::abs(b - 0.3) < 0.03;
    }
    EXPECT_GE(both, 4) << "windows of 46 ms with both tones";
    EXPECT_GE(highAlone, 2) << "the high tone's end, after the low one has stopped";

    // One source played twice: the second play does not wait for or cut off the first.
    audio::TrackRef one = audio::Output::play(low);
    std::this_thread::sleep_for(100ms);
    audio::TrackRef two = audio::Output::play(low);
    EXPECT_TRUE(one->isPlaying());
    EXPECT_TRUE(two->isPlaying());
    EXPECT_TRUE(waitUntilEnded({one, two}));
}

TEST(AudioOutput, OtherWavLayoutsAreConverted) {
    const Layout layouts[] = {
        {"8-bit mono 22.05 kHz", 22050, 1, 8},
        {"16-bit mono 48 kHz", 48000, 1, 16},
        {"16-bit stereo 11.025 kHz", 11025, 2, 16},
        {"float stereo 44.1 kHz", 44100, 2, 32},
    };
    for (const Layout& f : layouts) {
        SCOPED_TRACE(f.label);
        audio::SourceRef sound = loadTone(440, 0.3, 0.4, f);
        EXPECT_NEAR(sound->getDuration(), 0.3, 0.001);
        audio::MixedFrames mix = playAndRecord({sound});
        auto [first, end] = soundingSpan(mix);
        ASSERT_GT(end, first) << "the mix was silent";
        EXPECT_NEAR(double(end - first) / mix.rate, 0.3, 0.01);
        EXPECT_NEAR(amplitudeAt(mix, 440, first, end), 0.4, 0.04) << "wrong pitch or level";
        EXPECT_LT(amplitudeAt(mix, 880, first, end), 0.02);
    }
}

TEST(AudioOutput, SixtyFourPlayAtOnceThenTheOldestGivesWay) {
    audio::SourceRef quiet = loadTone(440, 1.5, 0.001);
    std::vector<audio::TrackRef> tracks;
    for (int i = 0; i < 64; ++i) tracks.push_back(audio::Output::play(quiet));
    for (int i = 0; i < 64; ++i) EXPECT_TRUE(tracks[std::size_t(i)]->isPlaying()) << "play " << i;
    tracks.push_back(audio::Output::play(quiet));
    EXPECT_TRUE(tracks[64]->isPlaying());
    EXPECT_FALSE(tracks[0]->isPlaying()) << "the oldest play should have given way";
    for (int i = 1; i < 64; ++i) EXPECT_TRUE(tracks[std::size_t(i)]->isPlaying()) << "play " << i;
    EXPECT_TRUE(waitUntilEnded(tracks));
}

TEST(AudioLoad, BadDataThrowsNamingTheSourceAndReason) {
    auto wavWithFormat = [](unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits) {
        std::vector<std::uint8_t> w = makeWav(kCd, tone(440, 0.01, 0.5));
        w[20] = std::uint8_t(tag), w[21] = std::uint8_t(tag >> 8);
        w[22] = std::uint8_t(channels);
        std::memcpy(&w[24], &rate, 4);
        w[34] = std::uint8_t(bits);
        return w;
    };
    std::vector<std::uint8_t> noFormat = makeWav(kCd, tone(440, 0.01, 0.5));
    std::memcpy(&noFormat[12], "junk", 4);
    std::vector<std::uint8_t> truncatedHeader = makeWav(kCd, {});
    truncatedHeader.resize(30);
    struct Row {
        const char* label;
        std::vector<std::uint8_t> bytes;
        const char* reason;  // exact, where the kit itself decides
    } rows[] = {
        {"empty", {}, "not a WAV file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a WAV file"},
        {"PNG signature", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'}, "not a WAV file"},
        {"RIFF of another kind", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a WAV file"},
        {"header only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, nullptr},
        {"header cut short", truncatedHeader, nullptr},
        {"no format chunk", noFormat, nullptr},
        {"zero channels", wavWithFormat(1, 0, 44100, 16), nullptr},
        {"zero rate", wavWithFormat(1, 2, 0, 16), nullptr},
        {"unknown encoding", wavWithFormat(0x1234, 2, 44100, 16), nullptr},
        {"12-bit PCM", wavWithFormat(1, 2, 44100, 12), nullptr},
    };
    const std::string prefix = "Failed to load sound \"bad.wav\": ";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        try {
            audio::load(bytesSource("bad.wav", r.bytes));
            ADD_FAILURE() << "loaded";
        } catch (const audio::IoExceptionFailedLoad& e) {
            std::string what = e.what();
            ASSERT_EQ(what.substr(0, prefix.size()), prefix);
            if (r.reason) {
                EXPECT_EQ(what.substr(prefix.size()), r.reason);
            }
            EXPECT_GT(what.size(), prefix.size()) << "no reason given";
        }
    }
    EXPECT_THROW(audio::load(nullptr), audio::IoExceptionFailedLoad);
    // A null source plays nothing rather than failing.
    EXPECT_FALSE(audio::Output::play(nullptr)->isPlaying());
}

// --- in a child process ------------------------------------------------------------------------

TEST(AudioWithoutDevice, GameRunsOnInSilenceAndTheConsoleSaysSoOnce) {
    struct Row {
        const char* label;
        std::vector<std::string> settings;
    } rows[] = {
        {"no such driver", {"SDL_AUDIODRIVER=no-such-driver"}},
        {"device will not open", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/nonexistent-folder/out.raw"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        ChildRun run = runChild("no-device", r.settings);
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.out;
        std::vector<std::string> got = lines(run.out);
        ASSERT_EQ(got.size(), 6u) << run.out;
        const std::string off = "Sound is off: ";
        EXPECT_EQ(got[0].substr(0, off.size()), off);
        EXPECT_GT(got[0].size(), off.size() + 3) << "no reason given";
        EXPECT_EQ(got[1], "duration 250 ms");
        EXPECT_EQ(got[2], "bad data: Failed to load sound \"bad.wav\": not a WAV file");
        EXPECT_EQ(got[3], "playing 0");
        EXPECT_EQ(got[4], "playing 0");
        EXPECT_EQ(got[5], "captured 0 at 0");
    }
}

// The program ends with a sound still playing: the device closes cleanly, and what reached it
// (here SDL's disk device, a file of raw 16-bit stereo samples) is the tone.
TEST(AudioDevice, ClosesCleanlyWhenTheProgramEndsMidSound) {
    char path[] = "/tmp/trov-audio-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ChildRun run = runChild("exit-while-playing", {"SDL_AUDIODRIVER=disk", std::string("SDL_DISKAUDIOFILE=") + path});
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(path);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.out;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.out;
    EXPECT_EQ(run.out, "");

    audio::MixedFrames written{44100, 2, std::vector<std::int16_t>(bytes.size() / 2)};
    std::memcpy(written.samples.data(), bytes.data(), written.samples.size() * 2);
    auto [first, end] = soundingSpan(written);
    ASSERT_GT(end - first, std::size_t(44100 / 10)) << "less than 100 ms reached the device";
    EXPECT_LT(end - first, std::size_t(44100)) << "the program waited for the sound to end";
    EXPECT_NEAR(amplitudeAt(written, 440, first + 441, end), 0.5, 0.05);
}

int main(int argc, char** argv) {
    if (const char* mode = std::getenv("TROV_AUDIO_CHILD")) return child(mode);
    // Whatever the machine has, the tests play into SDL's dummy device and never out loud.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
