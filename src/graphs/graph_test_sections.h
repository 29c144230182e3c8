// The section a valve test adds to a graph data file, by test type. The
// test windows register theirs when the program starts; a type with no
// registration still writes and finds its "#TESTTYPE=" line.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

enum GraphTestType : int32_t { TestNone = 0, TestStepResponse = 1, TestValveSignature = 2, TestWave = 3 };

struct GraphTestSection {
    // The test's lines after its "#TESTTYPE=" line (written by the window).
    std::function<QStringList()> write;
    // Takes the test's own keys from every line of the file.
    std::function<void(const QStringList &lines)> read;
    // Optional: checks the test's own keys before anything is read. False
    // with the reason and the 1-based number of the first refused line.
    std::function<bool(const QStringList &lines, QString &reason, int32_t &line)> check;
};

// "Step Response", "Valve Signature", "Wave"; empty for any other type.
QString NomeTipoTest(int32_t testType);
void registerGraphTestSection(int32_t testType, GraphTestSection section);

// Appends the section of testType: "#TESTTYPE= 0" for a plain graph,
// "#TESTTYPE= n" and the window's lines for the tests, nothing for other
// types. The lines come after "#END_DESC".
void ScriviDatiTest(int32_t testType, QStringList &lines);
// Lets the window of testType read the file's lines and returns in
// TestTypeFound the file's "#TESTTYPE=" value (0 when there is none).
void CaricaDatiTest(int32_t testType, const QStringList &lines, int32_t &TestTypeFound);

// The check of testType's section (true when the type has none): false
// with the reason and the 1-based line when a value is refused.
bool VerificaDatiTest(int32_t testType, const QStringList &lines, QString &reason, int32_t &line);

// The reading rule every test section follows: TestTypeFound starts at 0;
// on a line beginning "#TESTTYPE=" the second blank-separated word, made
// the nearest integer, becomes TestTypeFound when it is 0 to 3 (other
// values leave it as it was); every other line beginning with "#" is
// handed with its blank-separated words to onKeyLine while TestTypeFound
// equals ownType. Returns TestTypeFound.
int32_t LeggiSezioneTest(const QStringList &lines, int32_t ownType,
                         const std::function<void(const QString &line, const QStringList &words)> &onKeyLine);
// The same rule, the key line handed with its index in lines.
int32_t LeggiSezioneTestRighe(
    const QStringList &lines, int32_t ownType,
    const std::function<void(qsizetype index, const QString &line, const QStringList &words)> &onKeyLine);
