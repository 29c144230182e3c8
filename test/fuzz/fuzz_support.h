// Shared by the fuzz targets: the entry points every target defines, a
// check that stops the run with a message when a property does not hold,
// and a reader that takes typed values off the front of an input.
//
// Each target is built twice: with clang and libFuzzer as a fuzzer
// (fuzz_<name>), and with the normal compiler as a replay program
// (fuzz_replay_<name>) whose main feeds the committed corpus and crash
// inputs to the same function, so the normal test suite replays them.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);

// A property of the code under test failed: the message names it, then the
// process aborts (libFuzzer saves the input; the replay test fails).
#define FUZZ_CHECK(cond)                                                                                    \
    do {                                                                                                    \
        if (!(cond)) {                                                                                      \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);            \
            std::abort();                                                                                   \
        }                                                                                                   \
    } while (0)

namespace fuzz {

// Takes values off the front of the input; past its end every value is 0
// and every byte run empty.
class Input {
public:
    Input(const uint8_t *data, size_t size) : p_(data), n_(size) {}
    uint8_t byte()
    {
        if (n_ == 0)
            return 0;
        --n_;
        return *p_++;
    }
    uint16_t u16()
    {
        const uint16_t hi = byte();
        return uint16_t((hi << 8) | byte());
    }
    uint32_t u32()
    {
        const uint32_t hi = u16();
        return (hi << 16) | u16();
    }
    // Up to max bytes.
    QByteArray bytes(size_t max)
    {
        const size_t k = max < n_ ? max : n_;
        QByteArray b(reinterpret_cast<const char *>(p_), qsizetype(k));
        p_ += k;
        n_ -= k;
        return b;
    }
    QByteArray rest() { return bytes(n_); }
    // The rest as UTF-16 code units (lone surrogates included).
    QString restUtf16()
    {
        const size_t units = n_ / 2;
        QString s(qsizetype(units), Qt::Uninitialized);
        for (size_t i = 0; i < units; ++i)
            s[qsizetype(i)] = QChar(char16_t(p_[2 * i] | (p_[2 * i + 1] << 8)));
        p_ += n_;
        n_ = 0;
        return s;
    }
    size_t remaining() const { return n_; }
    const uint8_t *data() const { return p_; }

private:
    const uint8_t *p_;
    size_t n_;
};

// A temporary folder for the whole run, used as the program's folder and
// settings folder, so a target that reads or writes files beside the
// program never touches the user's.
QString runFolder();
// Removes it (the replay program, which ends without running destructors).
void removeRunFolder();

// Creates the application object once and points the program's folder
// and settings at runFolder(). (The window target makes its own
// application object and then calls usePrivateFolders().)
void initCore(int *argc, char ***argv);
// A copy of argc that lives as long as the application object made with it.
int &appArgc(int argc);
void usePrivateFolders();
// Called at the end of each input: forgets the message boxes recorded and
// keeps the log file small.
void endInput();

} // namespace fuzz
