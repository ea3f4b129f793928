# Copies SOURCE to DESTINATION only when DESTINATION does not exist yet, so that a catalog the user
# saved beside the built program survives the next build.
if(NOT EXISTS "${DESTINATION}")
    file(COPY_FILE "${SOURCE}" "${DESTINATION}")
endif()
