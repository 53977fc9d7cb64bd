// Developer tool: renders every registered component in every theme into PNG files, one sheet per
// theme and sheet name plus one picture of the three themes side by side, so a look change can be
// reviewed without opening the plug-in. Usage: vornalis-gallery [output folder] [scale]; the
// folder defaults to "gallery" beside the executable, the scale to 2.

#include "GalleryRegistry.h"

#include "support/OfflineHome.h"

#include "ui/MonoFonts.h"
#include "ui/ThemeColours.h"
#include "ui/VornalisLnfHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    constexpr int themes[]{ThemeColours::darkTheme, ThemeColours::lightTheme, ThemeColours::balancedTheme};

    const char* themeName (int theme)
    {
        return theme == ThemeColours::darkTheme ? "Dark" : theme == ThemeColours::lightTheme ? "Light" : "Balanced";
    }

    juce::String fileNameFor (const juce::String& entryName)
    {
        return entryName.replaceCharacter (' ', '-') + ".png";
    }

    /** Every file the gallery writes, relative to its folder. */
    juce::StringArray ownFiles (const std::map<juce::String, std::vector<gallery::Entry>>& sheets)
    {
        juce::StringArray names;
        for (const auto& [sheet, entries] : sheets)
        {
            names.add (sheet + ".png");
            for (const auto theme : themes)
            {
                names.add (sheet + "-" + themeName (theme) + ".png");
                for (const auto& e : entries)
                    names.add (juce::String (themeName (theme)) + "/" + fileNameFor (e.name));
            }
        }
        return names;
    }

    /** The gallery overwrites its own pictures and nothing else: a folder holding anything it does
        not write (another tool's output, a user's files) is refused. */
    bool holdsOnlyOwnFiles (const juce::File& folder, const juce::StringArray& own)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        {
            const auto relative = entry.getFile().getRelativePathFrom (folder);
            const auto isThemeFolder = entry.isDirectory() && !relative.containsChar ('/') &&
                                       (relative == "Dark" || relative == "Light" || relative == "Balanced");
            if (!isThemeFolder && !own.contains (relative))
            {
                std::cerr << "refusing " << folder.getFullPathName() << ": it holds " << relative << ", which the "
                          << "gallery does not write\n";
                return false;
            }
        }
        return true;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        auto stream = file.createOutputStream();
        if (stream == nullptr || !juce::PNGImageFormat().writeImageToStream (image, *stream))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return false;
        }
        stream->flush();
        return stream->getStatus().wasOk();
    }

    /** One theme's sheet: every entry in a column with its name beside it; each entry is also
        written on its own into the theme's folder. */
    juce::Image renderSheet (const juce::String& title, const std::vector<gallery::Entry>& entries, int theme,
                             float scale, const juce::File& folder, bool& ok)
    {
        constexpr int margin = 16, labelWidth = 190, rowGap = 10;

        int width = 0, height = margin + 30;
        for (const auto& e : entries)
        {
            width = juce::jmax (width, e.width);
            height += e.height + rowGap;
        }
        width += 2 * margin + labelWidth;
        height += margin;

        juce::Image sheet (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                           juce::roundToInt ((float) height * scale), true);
        juce::Graphics g (sheet);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (ThemeColours::background);

        g.setColour (ThemeColours::textStrong);
        g.setFont (makeMonoBoldFont (16.0f));
        g.drawText (title + " - " + themeName (theme), margin, margin, width - 2 * margin, 20,
                    juce::Justification::centredLeft);

        const auto themeFolder = folder.getChildFile (themeName (theme));
        themeFolder.createDirectory();

        int y = margin + 30;
        for (const auto& e : entries)
        {
            const auto picture = gallery::render (e, scale);
            ok = writePng (picture, themeFolder.getChildFile (fileNameFor (e.name))) && ok;

            g.setColour (ThemeColours::textDim);
            g.setFont (makeMonoFont (12.0f));
            g.drawText (e.name, margin, y, labelWidth - 10, e.height, juce::Justification::centredLeft);
            g.drawImage (picture, juce::Rectangle<int> (margin + labelWidth, y, e.width, e.height).toFloat());

            y += e.height + rowGap;
        }

        return sheet;
    }

    juce::Image sideBySide (const std::vector<juce::Image>& sheets)
    {
        int width = 0, height = 0;
        for (const auto& s : sheets)
        {
            width += s.getWidth();
            height = juce::jmax (height, s.getHeight());
        }

        juce::Image all (juce::Image::ARGB, width, height, true);
        juce::Graphics g (all);
        int x = 0;
        for (const auto& s : sheets)
        {
            g.drawImageAt (s, x, 0);
            x += s.getWidth();
        }
        return all;
    }
} // namespace

int main (int argc, char** argv)
{
    // Entries that build the processor start its online services; they must not reach the network
    // or the developer's own settings.
    vornalis_testing::OfflineHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    const auto folder =
        argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                 : juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("gallery");
    const auto scale = argc > 2 ? juce::jlimit (1.0f, 4.0f, (float) std::atof (argv[2])) : 2.0f;

    std::map<juce::String, std::vector<gallery::Entry>> sheets;
    for (const auto& sheet : gallery::sheets())
        sheets[sheet.first] = gallery::entriesOf (sheet.first);

    if (folder.exists() && (!folder.isDirectory() || !holdsOnlyOwnFiles (folder, ownFiles (sheets))))
        return 1;

    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const auto holder = getSharedLookAndFeel();
    bool ok = true;

    for (const auto& [name, entries] : sheets)
    {
        std::vector<juce::Image> rendered;
        for (const auto theme : themes)
        {
            applyTheme (theme);
            holder->lookAndFeel.applyThemeColours();

            rendered.push_back (renderSheet (name, entries, theme, scale, folder, ok));
            ok = writePng (rendered.back(), folder.getChildFile (name + "-" + themeName (theme) + ".png")) && ok;
        }
        ok = writePng (sideBySide (rendered), folder.getChildFile (name + ".png")) && ok;
    }

    if (!ok)
        return 1;

    std::cout << "wrote " << folder.getFullPathName() << "\n";
    return 0;
}
