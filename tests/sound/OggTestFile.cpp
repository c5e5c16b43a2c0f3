/*
 * Encodes generated samples into an Ogg Vorbis file and provides scratch folders to keep such
 * files in. writeOggFile asks its callback for each sample, hands the samples to libvorbis block
 * by block, and feeds the packets that come back into an Ogg stream, whose finished pages
 * writePage puts on disk. The encoder's states build on one another, so they are cleared in the
 * reverse of the order they were set up.
 */
#include "OggTestFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

namespace glimra::test {

namespace {

void writePage(std::FILE* out, const ogg_page& page)
{
    std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out);
    std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out);
}

} // namespace

float sine(double hz, double amplitude, std::size_t frame, long rate)
{
    return static_cast<float>(amplitude *
                              std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(frame) / rate));
}

void writeOggFile(const std::filesystem::path& path, int channels, long rate, std::size_t frames,
                  const SampleAt& sample, float quality)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        throw std::runtime_error("cannot create " + path.string());

    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        std::fclose(out);
        throw std::runtime_error("the encoder refuses this channel count or rate");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 20260101);

    ogg_packet header;
    ogg_packet comments;
    ogg_packet codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // Flushing forces the headers out though they may not fill a page, so that the audio begins on
    // a page of its own, as Vorbis requires.
    while (ogg_stream_flush(&os, &page) != 0)
        writePage(out, page);

    constexpr std::size_t kBlock = 1024;
    std::size_t done = 0;
    bool ended = false;
    while (!ended) {
        const std::size_t n = std::min(kBlock, frames - done);
        // Zero frames tell libvorbis that the input is over, so that it marks its last packet; the
        // page carrying that mark ends the loop. With 2500 frames the rounds supply 1024, 1024,
        // 452 and then 0.
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = sample(done + i, c);
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    writePage(out, page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
    }

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    std::fclose(out);
}

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "glimra-sound-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in place, so the pattern is the real path only
    // after it succeeds.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    // The overload taking an error code keeps a failed removal from throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

} // namespace glimra::test
