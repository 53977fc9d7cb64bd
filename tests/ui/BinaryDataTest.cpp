/*
 * Checks the generated binary resource table against the files in the source tree's resources
 * folder. The first test walks a local list of resources and the table side by side, comparing
 * names, original file names and every byte. The second shows that lookups miss on anything but an
 * exact resource name. The third parses the embedded logo SVG and checks its shape.
 */
#include <BinaryData.h>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace
{
    juce::File resourcesFolder()
    {
        // VORNALIS_SOURCE_DIR is a compile-time definition, so the test reads the files the build
        // embedded rather than any copy beside the binary.
        return juce::File (VORNALIS_SOURCE_DIR).getChildFile ("resources");
    }

    struct Resource
    {
        const char* resourceName;
        const char* fileName;
    };

    // The order the table lists them in.
    const Resource resources[]{
        {"JetBrainsMonoBold_ttf", "JetBrainsMono-Bold.ttf"},
        {"JetBrainsMonoLight_ttf", "JetBrainsMono-Light.ttf"},
        {"JetBrainsMonoRegular_ttf", "JetBrainsMono-Regular.ttf"},
        {"README_md", "README.md"},
        {"logoicon_svg", "logo-icon.svg"},
    };
} // namespace

TEST (BinaryData, EveryResourceIsItsFileByteForByteUnderItsResourceName)
{
    ASSERT_TRUE (resourcesFolder().isDirectory());
    // The counts must match before the loop, because the loop indexes the local list with the
    // table's own indices.
    ASSERT_EQ (BinaryData::namedResourceListSize, (int) std::size (resources));

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto& r = resources[i];
        EXPECT_STREQ (BinaryData::namedResourceList[i], r.resourceName) << "entry " << i;
        EXPECT_STREQ (BinaryData::originalFilenames[i], r.fileName) << "entry " << i;
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (r.resourceName), r.fileName);

        juce::MemoryBlock onDisk;
        ASSERT_TRUE (resourcesFolder().getChildFile (r.fileName).loadFileAsData (onDisk)) << r.fileName;

        // Starting at -1 means a lookup that leaves the size untouched fails the size check.
        int size = -1;
        const auto* data = BinaryData::getNamedResource (r.resourceName, size);
        ASSERT_NE (data, nullptr) << r.resourceName;
        // Sizes are compared before memcmp, so memcmp only reads bytes that both blocks hold.
        ASSERT_EQ ((size_t) size, onDisk.getSize()) << r.resourceName;
        EXPECT_EQ (std::memcmp (data, onDisk.getData(), onDisk.getSize()), 0) << r.resourceName;
    }
}

TEST (BinaryData, UnknownNamesYieldNullAndSizeZero)
{
    // The misses are file names rather than resource names, an empty name, a wrongly cased name
    // and null, so a match must be exact.
    const char* const misses[]{"JetBrainsMono-Regular.ttf", "logo-icon.svg", "", "jetbrainsmonoregular_ttf", nullptr};

    for (const auto* name : misses)
    {
        // A non-zero start proves a miss writes zero into the size rather than leaving it alone.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "null");
        EXPECT_EQ (size, 0) << (name != nullptr ? name : "null");
    }
}

TEST (BinaryData, LogoMarkIsTheFiveBarSvg)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("logoicon_svg", size);
    // The explicit size bounds the text by the resource's length instead of relying on a
    // terminator.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 530 370");
    int bars = 0;
    // Only direct children tagged rect are counted, one per bar.
    for (auto* rect : xml->getChildWithTagNameIterator ("rect"))
    {
        ++bars;
        EXPECT_EQ (rect->getIntAttribute ("width"), 70);
        EXPECT_EQ (rect->getIntAttribute ("rx"), 27);
    }
    EXPECT_EQ (bars, 5);

    const auto drawable = juce::Drawable::createFromSVG (*xml);
    ASSERT_NE (drawable, nullptr);
    // The drawable's bounds must equal the viewBox, 530 by 370, from the origin.
    EXPECT_EQ (drawable->getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, 530.0f, 370.0f));
}
