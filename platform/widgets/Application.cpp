#include "platform/widgets/Application.h"

#include "ApplicationTexts.h"

namespace platform {

TApplication* Application = nullptr;

void TApplication::HandleException(std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const Exception& exception) {
        ShowException(exception.Message());
    } catch (const std::exception& exception) {
        ShowException(exception.what());
    }
}

} // namespace platform
