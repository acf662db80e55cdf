# The core files the fuzz targets and their replay compile with sanitizers.
set(TH_FUZZ_CORE_SOURCES
    ${CMAKE_SOURCE_DIR}/data/fieldvalue.cpp
    ${CMAKE_SOURCE_DIR}/data/fieldtypes.cpp
    ${CMAKE_SOURCE_DIR}/data/collectiondb.cpp
    ${CMAKE_SOURCE_DIR}/data/programfolders.cpp
    ${CMAKE_SOURCE_DIR}/data/storage.cpp
    ${CMAKE_SOURCE_DIR}/data/thumbnails.cpp
    ${CMAKE_SOURCE_DIR}/data/picturefolder.cpp
    ${CMAKE_SOURCE_DIR}/data/collectionlocation.cpp
    ${CMAKE_SOURCE_DIR}/data/scrambler.cpp
    ${CMAKE_SOURCE_DIR}/data/collectionfile.cpp
    ${CMAKE_SOURCE_DIR}/data/collectionreader.cpp
    ${CMAKE_SOURCE_DIR}/data/collectionwriter.cpp
    ${CMAKE_SOURCE_DIR}/data/pngwalk.cpp
    ${CMAKE_SOURCE_DIR}/data/safesave.cpp
    ${CMAKE_SOURCE_DIR}/data/readprogress.cpp
    ${CMAKE_SOURCE_DIR}/app/appsettings.cpp
    ${CMAKE_SOURCE_DIR}/app/translator.cpp
    ${CMAKE_SOURCE_DIR}/app/colourschemes.cpp
    ${CMAKE_SOURCE_DIR}/lookup/htmltree.cpp
    ${CMAKE_SOURCE_DIR}/lookup/storepages.cpp
)
set(TH_FUZZ_TARGETS collection settings pages)
