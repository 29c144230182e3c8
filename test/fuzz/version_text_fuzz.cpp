// The firmware version text as the device reports it, read by the version
// parser and judged by the compatibility check.
//
// Input: two bytes of a packed minimum tool version, then the text (one
// character a byte, as the device's text parameter arrives).
//
// Properties: the parser fails only with a reported run-time error; its
// normalised text has no blanks around it and parses again to the same record; the
// verdict level is 0 to 3 and a recommended tool name is a bare file name.
#include "fuzz_support.h"

#include "common/msg_box_mng.h"
#include "params/sw_version.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initCore(argc, argv);
    return 0;
}

namespace {

bool sameVersion(const SWVersion &a, const SWVersion &b)
{
    return a.Family == b.Family && a.ActType == b.ActType && a.Major == b.Major && a.Minor == b.Minor &&
           a.Build == b.Build && a.VerType == b.VerType && a.SubKind == b.SubKind && a.VerStr == b.VerStr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const int32_t packedMin = in.u16();
    const QString source = QString::fromLatin1(in.rest());

    SWVersion rec;
    QString text = source;
    const bool ok = ConvertStringSWVersion(text, rec);
    FUZZ_CHECK(text == rec.VerStr);
    FUZZ_CHECK(!text.startsWith(u' ') && !text.endsWith(u' '));
    if (ok) {
        SWVersion again = rec;
        QString t2 = text;
        FUZZ_CHECK(ConvertStringSWVersion(t2, again));
        FUZZ_CHECK(t2 == text);
        FUZZ_CHECK(sameVersion(again, rec));
        FUZZ_CHECK(rec.VerType >= VerTypeUnset && rec.VerType <= VerTypeRelease);
        FUZZ_CHECK(rec.Family >= FamilyQZ && rec.Family <= FamilyPZ);
    }

    SetDeviceSWVersion(source);
    const SWCompatibility verdict = EvaluateSWCompatibility();
    FUZZ_CHECK(verdict.level >= 0 && verdict.level <= 3);
    FUZZ_CHECK(!verdict.recommendedExeName.contains(u'/') && !verdict.recommendedExeName.contains(u'\\'));
    SetMinToolVersion(packedMin);
    FUZZ_CHECK(!CurrentMinToolVersionText().isEmpty());
    fuzz::endInput();
    return 0;
}
