// The C++ standard that the insol library needs: C++17 or later. With an older one, this is the
// one line the compiler says, once, and every public header skips its contents.
#pragma once

#if __cplusplus < 201703L
#error "the insol library needs C++17 or later (for example -std=c++17)"
#endif
