// A stand-in for PHREEQC in the runner's tests, called as PHREEQC is: `stand-in INPUT OUTPUT
// DATABASE`. It does what the file INPUT.script beside its input says, one command a line:
//   seen        write INPUT.seen: each argument on a line, then the working folder
//   stdin       read standard input to its end and add "stdin N" (the bytes read) to INPUT.seen
//   pid         write its process id to INPUT.pid
//   copy PATH   copy the file PATH to OUTPUT, as PHREEQC writes its output there
//   print N     print N bytes on standard error
//   flood       print on standard error without end
//   sleep S     sleep S seconds
//   linger      (POSIX) start a process of its own that sleeps 30 s holding its standard output
//               and error, and write that process's id to INPUT.pid
//   exit N      exit with status N
// and exits 0 after the last command.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

// The path as UTF-8 text, as the tests compare it.
std::string utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path withSuffix(const std::filesystem::path& path, const char* suffix) {
  return std::filesystem::path(path).concat(suffix);
}

int standIn(const std::vector<std::filesystem::path>& arguments) {
  if (arguments.size() < 3) return 64;
#if defined(_WIN32)
  // What it prints and writes has the bytes given, "\n" not made "\r\n".
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  const std::filesystem::path& input = arguments[0];
  const std::filesystem::path& output = arguments[1];
  std::ifstream script(withSuffix(input, ".script"));
  std::string line;
  while (std::getline(script, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "seen") {
      std::ofstream seen(withSuffix(input, ".seen"), std::ios::binary);
      for (const std::filesystem::path& argument : arguments) seen << utf8(argument) << "\n";
      seen << utf8(std::filesystem::current_path()) << "\n";
    } else if (command == "stdin") {
      std::size_t bytes = 0;
      while (std::cin.get() != EOF) ++bytes;
      std::ofstream(withSuffix(input, ".seen"), std::ios::app | std::ios::binary)
          << "stdin " << bytes << "\n";
    } else if (command == "pid") {
      std::ofstream(withSuffix(input, ".pid"), std::ios::binary) << getpid() << "\n";
    } else if (command == "copy") {
      std::string from;
      std::getline(words >> std::ws, from);
      std::filesystem::copy_file(std::filesystem::path(std::u8string(from.begin(), from.end())),
                                 output, std::filesystem::copy_options::overwrite_existing);
    } else if (command == "print") {
      long long bytes = 0;
      words >> bytes;
      const std::string chunk(4096, 'x');
      for (; bytes > 0; bytes -= 4096) {
        std::fwrite(chunk.data(), 1, static_cast<std::size_t>(bytes < 4096 ? bytes : 4096), stderr);
      }
      std::fflush(stderr);
    } else if (command == "flood") {
      while (true) std::fputs("ERROR: Cannot open file, minteq.v4.dat.\n", stderr);
    } else if (command == "sleep") {
      int secondsToSleep = 0;
      words >> secondsToSleep;
      std::this_thread::sleep_for(std::chrono::seconds(secondsToSleep));
#if !defined(_WIN32)
    } else if (command == "linger") {
      const pid_t lingering = fork();
      if (lingering == 0) {
        sleep(30);
        _exit(0);
      }
      std::ofstream(withSuffix(input, ".pid")) << lingering << "\n";
#endif
    } else if (command == "exit") {
      int status = 0;
      words >> status;
      return status;
    }
  }
  return 0;
}

}  // namespace

// The arguments as paths: on Windows through the wide entry, so that no code page narrows them.
#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) { return standIn({argv + 1, argv + argc}); }
#else
int main(int argc, char** argv) { return standIn({argv + 1, argv + argc}); }
#endif
