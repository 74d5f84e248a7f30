#pragma once
// JUCE's assertions made countable. In a debug build (-DCMAKE_BUILD_TYPE=Debug), a failed jassert with no
// debugger attached only writes "JUCE Assertion failure in FILE:LINE" to the standard error stream on
// Linux; this object captures that stream while it lives. In a release build the assertions are compiled
// out and nothing is ever counted.

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace essai
{
class AssertionsJuce
{
public:
    AssertionsJuce() : avant (std::cerr.rdbuf (capture.rdbuf())) {}
    ~AssertionsJuce() { std::cerr.rdbuf (avant); }

    // "FILE:LINE" of every failure so far.
    std::vector<std::string> echecs() const
    {
        const std::string marque = "JUCE Assertion failure in ";
        std::vector<std::string> liste;
        std::istringstream lignes (capture.str());
        for (std::string l; std::getline (lignes, l);)
            if (const auto i = l.find (marque); i != std::string::npos)
                liste.push_back (l.substr (i + marque.size()));
        return liste;
    }

private:
    std::ostringstream capture;
    std::streambuf* avant;
};
} // namespace essai
