# Every target of the project builds with the same warnings; quorvane_warnings carries them.
add_library(quorvane_warnings INTERFACE)
target_compile_options(quorvane_warnings INTERFACE -Wall -Wextra -Wshadow -Wno-unused-parameter)
