# juce::dsp::FFT runs on FFTW (single precision) through JUCE's static-FFTW switch.
# The static archive keeps the plug-in free of a run-time dependency.
find_library(VORNALIS_FFTW3F_STATIC NAMES libfftw3f.a REQUIRED)
add_library(vornalis_fftw INTERFACE)
target_link_libraries(vornalis_fftw INTERFACE ${VORNALIS_FFTW3F_STATIC})
