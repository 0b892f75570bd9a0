// A stand-in for PHREEQC in the runner's tests, called as PHREEQC is: `stand-in INPUT OUTPUT
// DATABASE`. It does what the file INPUT.script beside its input says, one command a line:
//   seen        write INPUT.seen: each argument on a line, then the working folder
//   stdin       read standard input to its end and add "stdin N" (the bytes read) to INPUT.seen
//   pid         write its process id to INPUT.pid
//   copy PATH   copy the file PATH to OUTPUT, as PHREEQC writes its output there
//   print N     print N bytes on standard error
//   flood       print on standard error without end
//   sleep S     sleep S seconds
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

#if defined(_WIN32)
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
  if (argc < 4) return 64;
  const std::string input = argv[1];
  const std::string output = argv[2];
  std::ifstream script(input + ".script");
  std::string line;
  while (std::getline(script, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "seen") {
      std::ofstream seen(input + ".seen");
      for (int i = 1; i < argc; ++i) seen << argv[i] << "\n";
      seen << std::filesystem::current_path().string() << "\n";
    } else if (command == "stdin") {
      std::size_t bytes = 0;
      while (std::cin.get() != EOF) ++bytes;
      std::ofstream(input + ".seen", std::ios::app) << "stdin " << bytes << "\n";
    } else if (command == "pid") {
      std::ofstream(input + ".pid") << getpid() << "\n";
    } else if (command == "copy") {
      std::string from;
      std::getline(words >> std::ws, from);
      std::filesystem::copy_file(from, output, std::filesystem::copy_options::overwrite_existing);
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
    } else if (command == "exit") {
      int status = 0;
      words >> status;
      return status;
    }
  }
  return 0;
}
