// The editor's bars as the gallery pictures them, against the references in
// tests/editor/references. After an intended change of a bar's look: `bash
// scripts/update-references.sh` (or this executable with VORNALIS_UPDATE_REFERENCES=1), then look
// at the re-rendered pictures before committing them.

#include "support/GalleryPictureTest.h"

using namespace vornalis_testing;

namespace
{
    const GalleryPicture barPictures[]{
        {"bars", "Header", "header"},
        {"bars", "Hint bar", "hint-bar"},
        {"bars", "Footer spectrum M-S", "footer-spectrum"},
        {"bars", "Footer scope TRN spectral", "footer-scope"},
        {"bars", "Performance yellow", "performance"},
    };

    class BarPictures : public GalleryPictureTest
    {
    };
} // namespace

TEST_P (BarPictures, MatchTheirReferences)
{
    EXPECT_TRUE (matchesReferenceIn (juce::File (VORNALIS_SOURCE_DIR).getChildFile ("tests/editor/references")));
}

INSTANTIATE_TEST_SUITE_P (Gallery, BarPictures, testing::ValuesIn (barPictures), galleryPictureName);
