#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <iostream>

// Reference pictures: a render compared per pixel with a PNG kept beside its test. A mismatch
// writes the render and a difference picture into the picture output folder and says where.
// Re-rendering on purpose: VORNALIS_UPDATE_REFERENCES=1 in the environment of the test executable
// writes every render that differs from its reference (or has none) as the new reference and
// passes; scripts/update-references.sh builds the test executables and does that for all of them.
namespace vornalis_testing
{
    /** A pixel differs when one of its premultiplied channels is off by more than `channel`; the
        comparison fails when more than `pixels` pixels differ. */
    struct PictureTolerance
    {
        int channel;
        int pixels;
    };

    inline bool updatingReferences()
    {
        const auto* value = std::getenv ("VORNALIS_UPDATE_REFERENCES");
        return value != nullptr && juce::String (value) == "1";
    }

    /** TEST_OUTPUT_DIR when set, else "pictures" in the test executable's build folder. */
    inline juce::File pictureOutputFolder()
    {
        if (const auto* dir = std::getenv ("TEST_OUTPUT_DIR"); dir != nullptr && *dir != 0)
            return juce::File::getCurrentWorkingDirectory().getChildFile (dir);
#ifdef VORNALIS_TEST_OUTPUT_DIR
        return juce::File (VORNALIS_TEST_OUTPUT_DIR).getChildFile ("pictures");
#else
        return juce::File::getCurrentWorkingDirectory().getChildFile ("pictures");
#endif
    }

    inline bool writePicture (const juce::Image& image, const juce::File& file)
    {
        if (!file.getParentDirectory().createDirectory())
            return false;

        // Written aside and moved into place, so a reader never sees half a file.
        juce::TemporaryFile temporary (file);
        {
            auto stream = temporary.getFile().createOutputStream();
            if (stream == nullptr || !juce::PNGImageFormat().writeImageToStream (image, *stream))
                return false;
            stream->flush();
            if (!stream->getStatus().wasOk())
                return false;
        }
        return temporary.overwriteTargetFileWithTemporary();
    }

    namespace detail
    {
        /** The picture as a PNG file would give it back: translucent pixels lose a little in the
            file's unpremultiplied form, so a render is compared in that form. */
        inline juce::Image asStored (const juce::Image& image)
        {
            juce::MemoryOutputStream png;
            if (!juce::PNGImageFormat().writeImageToStream (image, png))
                return {};
            juce::MemoryInputStream in (png.getData(), png.getDataSize(), false);
            return juce::PNGImageFormat().decodeImage (in).convertedToFormat (juce::Image::ARGB);
        }

        inline juce::PixelARGB premultiplied (const juce::Image& image, int x, int y)
        {
            return x < image.getWidth() && y < image.getHeight() ? image.getPixelAt (x, y).getPixelARGB()
                                                                 : juce::PixelARGB (0, 0, 0, 0);
        }

        inline int channelDifference (juce::PixelARGB a, juce::PixelARGB b)
        {
            return juce::jmax (
                std::abs ((int) a.getAlpha() - (int) b.getAlpha()), std::abs ((int) a.getRed() - (int) b.getRed()),
                std::abs ((int) a.getGreen() - (int) b.getGreen()), std::abs ((int) a.getBlue() - (int) b.getBlue()));
        }

        struct Comparison
        {
            int differingPixels = 0;
            int largestDifference = 0;
            juce::Image difference; // matching pixels dimmed grey, differing ones magenta
        };

        /** Pixels outside one of the two pictures count as differing. */
        inline Comparison compare (const juce::Image& actual, const juce::Image& reference, int channelTolerance)
        {
            Comparison result;
            const int width = juce::jmax (actual.getWidth(), reference.getWidth());
            const int height = juce::jmax (actual.getHeight(), reference.getHeight());
            result.difference = juce::Image (juce::Image::RGB, juce::jmax (1, width), juce::jmax (1, height), true);

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto a = premultiplied (actual, x, y), r = premultiplied (reference, x, y);
                    const bool inBoth = x < actual.getWidth() && y < actual.getHeight() && x < reference.getWidth() &&
                                        y < reference.getHeight();
                    const auto d = inBoth ? channelDifference (a, r) : 255;
                    result.largestDifference = juce::jmax (result.largestDifference, d);

                    if (d > channelTolerance)
                    {
                        ++result.differingPixels;
                        result.difference.setPixelAt (x, y, juce::Colour (0xffff00ff));
                    }
                    else
                    {
                        const auto grey = (juce::uint8) ((r.getRed() + r.getGreen() + r.getBlue()) / 8);
                        result.difference.setPixelAt (x, y, juce::Colour (grey, grey, grey));
                    }
                }

            return result;
        }
    } // namespace detail

    /** Compares the picture with the PNG `reference` (see the top of this file). `name` names the
        files written on a mismatch. */
    inline testing::AssertionResult matchesReference (const juce::Image& picture, const juce::File& reference,
                                                      const juce::String& name, PictureTolerance tolerance)
    {
        const auto actual = detail::asStored (picture.convertedToFormat (juce::Image::ARGB));
        const auto expected = reference.existsAsFile() ? juce::ImageFileFormat::loadFrom (reference) : juce::Image();
        const auto comparison = detail::compare (
            actual, expected.isValid() ? expected.convertedToFormat (juce::Image::ARGB) : juce::Image(),
            tolerance.channel);

        if (expected.isValid() && comparison.differingPixels <= tolerance.pixels)
            return testing::AssertionSuccess();

        if (updatingReferences())
        {
            if (!writePicture (actual, reference))
                return testing::AssertionFailure() << "cannot write " << reference.getFullPathName();
            std::cout << "re-rendered " << reference.getFullPathName() << "\n";
            return testing::AssertionSuccess();
        }

        const auto folder = pictureOutputFolder();
        const auto actualFile = folder.getChildFile (name + "-actual.png");
        const auto differenceFile = folder.getChildFile (name + "-difference.png");
        const bool written = writePicture (actual, actualFile) && writePicture (comparison.difference, differenceFile);

        auto failure = testing::AssertionFailure();
        if (!expected.isValid())
            failure << "no reference picture " << reference.getFullPathName();
        else
            failure << name << " differs from " << reference.getFullPathName() << " in " << comparison.differingPixels
                    << " pixels (allowed " << tolerance.pixels << " beyond " << tolerance.channel
                    << " per channel; largest difference " << comparison.largestDifference << "), size "
                    << actual.getWidth() << " x " << actual.getHeight() << " against " << expected.getWidth() << " x "
                    << expected.getHeight();

        if (written)
            failure << ".\nThe render is " << actualFile.getFullPathName() << ", the difference (magenta) "
                    << differenceFile.getFullPathName();
        else
            failure << ".\nCould not write the render into " << folder.getFullPathName();

        return failure << ".\nWhen the change is intended, re-render the references with "
                          "`bash scripts/update-references.sh` and look at them before committing.";
    }
} // namespace vornalis_testing
