// Sleeps for the number of seconds given: a child that would outlive its test unless it is ended.
#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    std::this_thread::sleep_for(std::chrono::seconds(argc > 1 ? std::atoi(argv[1]) : 60));
    return 0;
}
