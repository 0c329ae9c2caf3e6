// Thumbnails of 4000 × 3000 PNG and JPEG files through ImageProbe, next to the vipsthumbnail command run on
// the same files in the same process run.
#include "core/engine/ImageProbe.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

using namespace vireko;

namespace {

QString folder;

bool run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string file(const char* name)
{
    return QFile::encodeName(folder + u'/' + QLatin1StringView(name)).toStdString();
}

// A smooth colour picture, which compresses like a photograph or a screenshot rather than like noise.
bool makeInputs()
{
    std::vector<std::string> bands;
    for (int seed = 1; seed <= 3; ++seed) {
        const std::string noise = file("noise.v");
        const std::string band = file(("band" + std::to_string(seed) + ".v").c_str());
        if (!run({"vips", "perlin", noise, "4000", "3000", "--cell-size", "300", "--seed",
                  std::to_string(seed)}) ||
            !run({"vips", "linear", noise, band, "120", "128", "--uchar"}))
            return false;
        bands.push_back(band);
    }
    const std::string joined = file("joined.v");
    const std::string rgb = file("rgb.v");
    return run({"vips", "bandjoin", bands[0] + " " + bands[1] + " " + bands[2], joined}) &&
           run({"vips", "copy", joined, rgb, "--interpretation", "srgb"}) &&
           run({"vips", "copy", rgb, file("photo.png")}) &&
           run({"vips", "copy", rgb, file("photo.jpg") + "[Q=90]"});
}

void probeThumbnail(benchmark::State& state, const char* input)
{
    const QString path = QFile::decodeName(file(input).c_str());
    for (auto _ : state) {
        auto thumb = ImageProbe::thumbnailAt(path, 360, 0);
        if (!thumb) state.SkipWithError("no thumbnail");
        benchmark::DoNotOptimize(thumb);
    }
}

void probeWriteThumbnail(benchmark::State& state, const char* input)
{
    const QString path = QFile::decodeName(file(input).c_str());
    const QString target = folder + QStringLiteral("/probe-thumb.jpg");
    for (auto _ : state) {
        const auto source = ImageProbe::sourceAt(path);
        if (!source || !ImageProbe::writeThumbnail(*source, target, 360)) state.SkipWithError("not written");
    }
}

void vipsthumbnailCommand(benchmark::State& state, const char* input)
{
    const std::string path = file(input);
    const std::string target = file("command-thumb.jpg") + "[Q=80]";
    for (auto _ : state)
        if (!run({"vipsthumbnail", path, "--size", "360x360", "-o", target}))
            state.SkipWithError("command failed");
}

}  // namespace

BENCHMARK_CAPTURE(probeThumbnail, png, "photo.png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(probeWriteThumbnail, png, "photo.png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(vipsthumbnailCommand, png, "photo.png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(probeThumbnail, jpeg, "photo.jpg")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(probeWriteThumbnail, jpeg, "photo.jpg")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(vipsthumbnailCommand, jpeg, "photo.jpg")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QTemporaryDir temporary;
    folder = temporary.path();
    if (!temporary.isValid() || !makeInputs()) {
        std::fprintf(stderr, "could not make the input images with the vips command\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
