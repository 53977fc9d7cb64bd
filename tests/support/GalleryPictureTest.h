#pragma once

#include "support/ReferencePicture.h"
#include "tools/GalleryRegistry.h"

#include "ui/ThemeColours.h"
#include "ui/VornalisLnfHolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Reference pictures of the gallery's entries (tools/*Gallery.cpp): each entry rendered as the
// gallery renders it, at scale 1 in the Balanced theme, and compared with a PNG in the test's
// references folder. After an intended change of a look, `bash scripts/update-references.sh`
// re-renders the references (see support/ReferencePicture.h).
namespace vornalis_testing
{
    struct GalleryPicture
    {
        const char* sheet;
        const char* entry;
        const char* file; // in the references folder, without ".png"; also names the test case
    };

    inline void PrintTo (const GalleryPicture& p, std::ostream* os)
    {
        *os << p.file;
    }

    inline std::string galleryPictureName (const testing::TestParamInfo<GalleryPicture>& info)
    {
        return juce::String (info.param.file).replaceCharacter ('-', '_').toStdString();
    }

    // The pictures come out bit for bit the same from run to run and in the sanitized and the plain
    // build; the tolerance leaves room for rounding in another build of the same packages (a level
    // of 4 in 255, a handful of edge pixels). The smallest fault it must catch, one digit of a grid
    // label changed, differs in 15 pixels by up to 83.
    inline constexpr PictureTolerance galleryTolerance{4, 4};

    /** JUCE keeps the last 128 layouts of each text-drawing call keyed by the font's description
        (name, style, size), not by the typeface that description resolved to. A test earlier in the
        process that drew under JUCE's own default look-and-feel leaves layouts measured in another
        typeface (the spectrum's watermark in the system's sans-serif face); drawing 200 other texts
        through each call pushes them out. */
    inline void forgetCachedTextLayouts()
    {
        juce::Image scratch (juce::Image::ARGB, 8, 8, true);
        juce::Graphics g (scratch);
        for (int i = 0; i < 200; ++i)
        {
            const auto text = "layout " + juce::String (i);
            g.drawSingleLineText (text, 0, 0);
            g.drawMultiLineText (text, 0, 0, 8);
            g.drawText (text, 0, 0, 8, 8, juce::Justification::centred);
            g.drawFittedText (text, 0, 0, 8, 8, juce::Justification::centred, 1);
        }
    }

    class GalleryPictureTest : public testing::TestWithParam<GalleryPicture>
    {
    protected:
        void SetUp() override
        {
            applyTheme (ThemeColours::balancedTheme);
            lookAndFeel->lookAndFeel.applyThemeColours();
            forgetCachedTextLayouts();
        }

        // Later tests in the process draw under JUCE's own look-and-feel again.
        void TearDown() override
        {
            lookAndFeel.reset();
            forgetCachedTextLayouts();
        }

        /** The entry's render compared with `folder`/file.png. */
        testing::AssertionResult matchesReferenceIn (const juce::File& folder) const
        {
            const auto& p = GetParam();
            for (const auto& e : gallery::entriesOf (p.sheet))
                if (e.name == p.entry)
                    return matchesReference (gallery::render (e, 1.0f),
                                             folder.getChildFile (juce::String (p.file) + ".png"), p.file,
                                             galleryTolerance);

            return testing::AssertionFailure()
                   << "the gallery has no entry \"" << p.entry << "\" on its \"" << p.sheet << "\" sheet";
        }

        std::shared_ptr<VornalisLnfHolder> lookAndFeel = getSharedLookAndFeel();
    };
} // namespace vornalis_testing
