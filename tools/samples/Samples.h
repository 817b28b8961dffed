#pragma once

#include <string>

// Writers of the sample media and pictures that the build puts in build/samples and that
// the tests make in their temp folders. Each returns an empty text on success, or what
// failed.
namespace velmira::samples {

// A two-note chime, 16-bit mono PCM at 22050 Hz, about a second long.
std::string writeChimeWav(const std::string& path, double seconds = 1.2);

// A short General MIDI tune (format 0), about two seconds.
std::string writeMidi(const std::string& path);

enum class VideoContainer { Avi, Mpeg, QuickTime, Asf };

// A moving test picture of the given size and length, encoded with GStreamer.
std::string writeVideo(const std::string& path, VideoContainer container, int width = 320, int height = 240,
                       int frames = 30);

// A small GIF (8-bit palette, uncompressed LZW codes).
std::string writeGif(const std::string& path, int width, int height);

// A JPEG or BMP (by the name's extension) of a colourful pattern, through Qt.
std::string writePicture(const std::string& path, int width, int height);

// Everything of the sample folder: kiken.wav and one file of each kind, with media in
// DIR/media and pictures in DIR/pictures.
std::string writeSampleFolder(const std::string& dir);

}  // namespace velmira::samples
