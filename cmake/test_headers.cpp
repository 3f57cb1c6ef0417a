// The one file of kestrix_test_headers, the library whose precompiled header of gtest's
// and the standard library's headers the test programs share (cmake/precompiled_headers.cmake).
