// look_alikes: the words of a text that the rules write in Latin
// look-alikes, and the text with its look-alike words restored.
//
//   look_alikes RULES.zkp < text.txt
//
// Built against an installed libzerkalon:
//   cmake -S examples -B build-example -DCMAKE_PREFIX_PATH=<prefix>
//   c++ -std=c++20 look_alikes.cpp $(pkg-config --cflags --libs zerkalon)
#include <iostream>
#include <iterator>
#include <string>
#include <zerkalon/zerkalon.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: look_alikes RULES.zkp < text\n";
        return 2;
    }
    const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    try {
        const zerkalon::Rules rules = zerkalon::Rules::FromFile(argv[1]);
        zerkalon::Options options;
        options.upperCase = true;
        for (const std::string& word : zerkalon::FindWords(text, rules, {}, options)) std::cout << word << '\n';
        std::cout << "--\n" << zerkalon::Restore(text, rules);
        for (const zerkalon::Detection& d : zerkalon::Detect(text, rules))
            std::cout << d.line << ':' << d.column << ' ' << d.word << " -> " << d.restored << '\n';
    } catch (const zerkalon::Exception& e) {
        std::cerr << "look_alikes: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
