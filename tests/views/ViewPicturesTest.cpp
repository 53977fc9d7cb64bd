// The views as the gallery pictures them, against the references in tests/views/references. After an
// intended change of a view's look: `bash scripts/update-references.sh` (or this executable with
// VORNALIS_UPDATE_REFERENCES=1), then look at the re-rendered pictures before committing them.

#include "support/GalleryPictureTest.h"

using namespace vornalis_testing;

namespace
{
    const GalleryPicture viewPictures[]{
        // Readout box with its three lines, dots and history bars; grid labels, band names, traces,
        // ghost, peak hold, dashed target and reference lines with their legend.
        {"views", "SpectrumAnalyzer", "spectrum-hover"},
        // The free audition's resonance curve and label, the band audition's column and edges.
        {"views", "SpectrumAnalyzer auditions", "spectrum-auditions"},
        {"views", "Oscilloscope free-run mid-side", "scope-free-run"},
        {"views", "Oscilloscope spectral colouring", "scope-spectral-colouring"},
        {"views", "loudness panel master", "loudness-master"},
        {"views", "stereo panel wide tone", "stereo-wide-tone"},
    };

    class ViewPictures : public GalleryPictureTest
    {
    };
} // namespace

TEST_P (ViewPictures, MatchTheirReferences)
{
    EXPECT_TRUE (matchesReferenceIn (juce::File (VORNALIS_SOURCE_DIR).getChildFile ("tests/views/references")));
}

INSTANTIATE_TEST_SUITE_P (Gallery, ViewPictures, testing::ValuesIn (viewPictures), galleryPictureName);
