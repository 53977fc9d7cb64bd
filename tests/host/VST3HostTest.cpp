/*
 * Loads the built VST3 bundle through JUCE's plugin host classes and checks it from outside. The
 * tests cover its description and buses, the order, ranges and texts of its parameters, and
 * near-exact pass-through of the main input at several rates and block sizes, with and without the
 * sidechain. They also cover a byte-identical state round trip and opening and closing its editor
 * while blocks run. Each test makes its own instance with loadPlugin and prepares it before
 * processing. The helpers build a repeatable signal and compare the output with a copy of the
 * input taken before processing.
 */
#include "../support/DisplayLock.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

// Loads the built Vornalis.vst3 bundle through JUCE's VST3 host, as a DAW would.
namespace
{
    using Set = juce::AudioChannelSet;

    // Scans the bundle named by VORNALIS_VST3_BUNDLE and instantiates its first description at the
    // given rate and maximum block size. Returns nullptr when the scan finds nothing, so callers
    // assert on the result. A non-empty error is only a non-fatal expectation, so whatever
    // instance the format returned is still handed back.
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, VORNALIS_VST3_BUNDLE);
        if (types.isEmpty())
            return nullptr;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    // Linear search on names truncated to 100 characters; returns the first match, or nullptr when
    // no parameter has that name.
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& p, const juce::String& name)
    {
        for (auto* param : p.getParameters())
            if (param->getName (100) == name)
                return param;
        return nullptr;
    }

    // The sidechain bus starts disabled; making it stereo raises the total input channel count
    // from 2 to 4.
    void enableSidechain (juce::AudioPluginInstance& p)
    {
        auto layout = p.getBusesLayout();
        layout.inputBuses.getReference (1) = Set::stereo();
        ASSERT_TRUE (p.setBusesLayout (layout));
    }

    // A deterministic signal: a different sine on each channel.
    void fillSignal (juce::AudioBuffer<float>& b, int offset)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (ch, i, 0.5f * std::sin (0.01f * (float) (ch + 1) * (float) (i + offset)));
    }

    // Runs one block and checks that both output channels carry the main input unchanged.
    void expectPassThrough (juce::AudioPluginInstance& p, int numSamples, int offset, const char* what)
    {
        // Sized for the wider side, so with the sidechain on the buffer has 4 channels: main input
        // on 0-1 and sidechain on 2-3, all filled. Only channels 0 and 1 are compared.
        const int channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, numSamples), input (channels, numSamples);
        fillSignal (buffer, offset);
        // The copy must come first because processBlock writes its output over the same buffer.
        input.makeCopyOf (buffer);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
            {
                const float out = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (out)) << what;
                // At default settings every main-channel sample must come out within 1e-5 of its
                // input, so any gain, delay or filtering of the main path fails here.
                ASSERT_NEAR (out, input.getSample (ch, i), 1e-5f) << what << ", channel " << ch << ", sample " << i;
            }
    }

    // For bool and choice rows, minText and maxText are set and defaultValue is the normalised
    // default. For continuous rows the texts are nullptr and the three numbers are plain values
    // read back from the parameter's text.
    struct ParameterRow
    {
        const char* name;
        const char* label;
        float minimum, maximum, defaultValue;
        const char* minText;
        const char* maxText;
        bool automatable;
    };

    // The twelve parameters as the host lists them; texts for the bool and choice ones.
    const ParameterRow expectedParameters[] = {
        {"Gain", " dB", -60.0f, 12.0f, 0.0f, nullptr, nullptr, true},
        {"Dry/Wet", "%", 0.0f, 100.0f, 100.0f, nullptr, nullptr, true},
        {"Bypass", "", 0, 0, 0, "Off", "On", true},
        {"mid", "", 0, 0, 1, "Off", "On", true},
        {"Side", "", 0, 0, 1, "Off", "On", true},
        {"Transient Length", " ms", 0.1f, 10.0f, 1.0f, nullptr, nullptr, true},
        {"Test Signal", "", 0, 0, 0, "Off", "On", false},
        {"Test Type", "", 0, 0, 0, "Sine", "Silence", false},
        {"Test Freq", " Hz", 20.0f, 20000.0f, 1000.0f, nullptr, nullptr, false},
        {"Test Level", " dBFS", -60.0f, 0.0f, -18.0f, nullptr, nullptr, false},
        {"Stereo", "", 0, 0, 0, "Mono", "Quadrature", false},
        {"Sweep Rate", " s/dec", 1.0f, 60.0f, 10.0f, nullptr, nullptr, false},
    };
} // namespace

TEST (VST3Host, LoadsWithIdentityAndThreeBuses)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, VORNALIS_VST3_BUNDLE);
    ASSERT_EQ (types.size(), 1) << VORNALIS_VST3_BUNDLE;
    EXPECT_EQ (types[0]->name, "Vornalis");
    EXPECT_EQ (types[0]->manufacturerName, "Tamberline");
    EXPECT_EQ (types[0]->version, "1.1.0");
    EXPECT_FALSE (types[0]->isInstrument);
    EXPECT_TRUE (types[0]->category.contains ("Fx")) << types[0]->category;
    EXPECT_TRUE (types[0]->category.contains ("Analyzer")) << types[0]->category;

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getBusCount (true), 2);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getChannelLayoutOfBus (true, 0), Set::stereo());
    EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), Set::stereo());
    EXPECT_FALSE (plugin->getBus (true, 1)->isEnabled()) << "sidechain is off until the host enables it";
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
}

TEST (VST3Host, ListsTwelveParametersInOrderThenTheWrapperBypass)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();
    // Twelve own parameters plus the one the host wrapper appends, 13 in all.
    ASSERT_EQ (params.size(), (int) std::size (expectedParameters) + 1);

    for (int i = 0; i < (int) std::size (expectedParameters); ++i)
    {
        const auto& row = expectedParameters[i];
        auto* p = params[i];
        SCOPED_TRACE (row.name);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getLabel(), row.label);
        EXPECT_EQ (p->isAutomatable(), row.automatable);

        // Present texts mark a bool or choice parameter. Its ends are checked by text, and its
        // default is compared in the normalised 0..1 range.
        if (row.minText != nullptr)
        {
            EXPECT_EQ (p->getText (0.0f, 100), row.minText);
            EXPECT_EQ (p->getText (1.0f, 100), row.maxText);
            EXPECT_NEAR (p->getDefaultValue(), row.defaultValue, 1e-6f);
        }
        else
        {
            // The number is parsed out of the display text, so Gain's text at 0.0 must read -60
            // within 1e-3.
            EXPECT_NEAR (p->getText (0.0f, 100).getFloatValue(), row.minimum, 1e-3f);
            EXPECT_NEAR (p->getText (1.0f, 100).getFloatValue(), row.maximum, 1e-3f);
            EXPECT_NEAR (p->getText (p->getDefaultValue(), 100).getFloatValue(), row.defaultValue, 1e-3f);
        }
    }

    // A linear 20..20000 Hz mapping would put 10010 Hz at 0.5, so this pins a skewed range whose
    // midpoint is 1 kHz.
    EXPECT_NEAR (findParameter (*plugin, "Test Freq")->getText (0.5f, 100).getFloatValue(), 1000.0f, 0.5f)
        << "1 kHz in the middle of the travel";
    EXPECT_EQ (plugin->getBypassParameter(), params.getLast()) << "the wrapper's own bypass comes last";
}

TEST (VST3Host, PassesAudioAtEveryRateAndBlockSizeWithAndWithoutSidechain)
{
    const double rates[] = {44100.0, 48000.0, 96000.0};
    // Includes single-sample, odd, zero-length and 4096-sample blocks. They run in one sequence
    // per instance, so state carried between blocks of different sizes is exercised.
    const int sizes[] = {1, 2, 3, 64, 511, 512, 1024, 4096, 0, 7};

    for (bool sidechain : {false, true})
        for (double rate : rates)
        {
            // 4096 is the largest entry in sizes, so it is the maximum block size both here and in
            // prepareToPlay.
            auto plugin = loadPlugin (rate, 4096);
            ASSERT_NE (plugin, nullptr);
            if (sidechain)
                enableSidechain (*plugin);
            plugin->prepareToPlay (rate, 4096);
            ASSERT_EQ (plugin->getTotalNumInputChannels(), sidechain ? 4 : 2);

            int offset = 0;
            for (int size : sizes)
            {
                const auto what =
                    juce::String (rate) + " Hz, block " + juce::String (size) + (sidechain ? ", sidechain" : "");
                expectPassThrough (*plugin, size, offset, what.toRawUTF8());
                // Advancing by each block's length keeps the input continuous; the zero-length
                // block adds nothing.
                offset += size;
            }
            plugin->releaseResources();
        }
}

TEST (VST3Host, StateRoundTripIsByteIdenticalAndRestoresTheProcessor)
{
    auto source = loadPlugin();
    ASSERT_NE (source, nullptr);
    source->prepareToPlay (48000.0, 512);

    // Test signal on, mono sine at -6 dBFS: a restored processor makes it audible.
    findParameter (*source, "Test Signal")->setValueNotifyingHost (1.0f);
    // Test Level spans -60..0 dBFS, so 54/60 lands on -6 dBFS, about 0.501 in amplitude, which the
    // peak check below expects.
    findParameter (*source, "Test Level")->setValueNotifyingHost (54.0f / 60.0f);
    findParameter (*source, "Gain")->setValueNotifyingHost (0.5f);
    findParameter (*source, "Transient Length")->setValueNotifyingHost (0.25f);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    source->releaseResources();
    // The source is gone before the target exists, so only the saved bytes carry its settings.
    source.reset();

    auto target = loadPlugin();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (state.getData(), (int) state.getSize());

    juce::MemoryBlock again;
    target->getStateInformation (again);
    EXPECT_EQ (again, state) << "getState after setState returns the same bytes";
    EXPECT_NEAR (findParameter (*target, "Gain")->getValue(), 0.5f, 1e-4f);

    // Gain back to unity so the level check below sees the generator alone.
    findParameter (*target, "Gain")->setValueNotifyingHost (60.0f / 72.0f);
    // Gain spans 72 dB from -60 to 12, so 60/72 sets 0 dB. The blocks below run on cleared input,
    // so all output comes from the generator.
    target->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        target->processBlock (buffer, midi);
        // Only blocks 11 to 19 count, keeping the first eleven blocks out of the peak.
        if (block > 10)
            peak = juce::jmax (peak, buffer.getMagnitude (0, 0, 512));
    }
    // Measured on channel 0 only, against the -6 dBFS sine's 0.501.
    EXPECT_NEAR (peak, 0.5f, 0.02f) << "the restored test-signal settings drive the processor";
}

// The product's own editor opens in a host window at its stored size and closes again, twice,
// while blocks run between the steps, as when a user opens and closes it during playback.
TEST (VST3Host, OpensAndClosesItsEditorWhileProcessing)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (48000.0, 512);

    // At least two channels, because every round fills and processes this one buffer.
    juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), 2), 512);
    juce::MidiBuffer midi;
    const auto runBlocks = [&]
    {
        for (int block = 0; block < 8; ++block)
        {
            fillSignal (buffer, block * 512);
            plugin->processBlock (buffer, midi);
        }
    };

    // The editor's window could take the keyboard focus from a test typing into its own.
    const DisplayLock displayLock;

    for (int round = 0; round < 2; ++round)
    {
        // createEditorIfNeeded hands ownership to this unique_ptr, so the reset below deletes the
        // editor and the next round builds a new one.
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "round " << round;
        // No desktop style flags are passed. Adding the editor to the desktop creates the native
        // peer checked below.
        editor->addToDesktop (0);
        editor->setVisible (true);
        runBlocks();
        // Lets the window's queued messages be handled before its size and peer are read.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        EXPECT_EQ (editor->getWidth(), 1100) << "round " << round;
        EXPECT_EQ (editor->getHeight(), 600) << "round " << round;
        ASSERT_NE (editor->getPeer(), nullptr) << "round " << round;

        editor.reset();
        // Blocks run again after the editor is deleted, so the processor must work without it.
        runBlocks();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    plugin->releaseResources();
}
