// The RHI device's cached objects: the one dynamic uniform buffer, graphics
// pipelines by {program, blend, scissor, format} and resource bindings by
// {program, textures, filters}.
#include "render/rhi/rhi_gpu.h"

#include <QtGlobal>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qshader_p.h>

namespace kvn {

namespace {

// Supplies the pipelines and bindings that resolveDraws stores in each draw, building them on
// first use and returning the same pointer for the same key. All bindings refer to uniformBuffer_,
// so replacing it empties the caches. Those pointers are not owned by the draws: submit therefore
// sizes the buffer before resolving and trims only after the passes are cleared.
constexpr int kVertexBlockBytes = 80;
constexpr int kMinUniformBuffer = 1 << 20;

}  // namespace

void RhiGpu::ensureUniformBuffer(int needed)
{
    if (uniformBuffer_ && uniformSize_ >= needed)
        return;
    // Growth is by doubling from at least 1 MiB, and the buffer does not shrink here: a need of
    // 3000000 bytes gives 4194304. Doubling keeps rare the cache rebuild that each growth costs.
    int size = std::max(uniformSize_, kMinUniformBuffer);
    while (size < needed)
        size *= 2;
    // Every binding set refers to the old buffer.
    dropCaches();
    delete uniformBuffer_;
    uniformBuffer_ = rhi_->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer, quint32(size));
    uniformBuffer_->create();
    uniformSize_ = size;
}

// Called once the frame that used them has finished.
void RhiGpu::trimCaches()
{
    // A cache exactly at its limit is kept; the 257th pipeline empties everything, binding sets
    // included. Nothing is evicted singly, so the next frame rebuilds what it uses.
    if (pipelines_.size() > kMaxPipelines)
        dropCaches();
    else if (bindingSets_.size() > kMaxBindingSets)
        dropBindingSets();
}

void RhiGpu::dropCaches()
{
    dropBindingSets();
    // Pipelines go before the layouts they were created with.
    for (auto& [key, pipeline] : pipelines_)
        delete pipeline;
    pipelines_.clear();
    for (auto& [program, layout] : layouts_)
        delete layout;
    layouts_.clear();
}

void RhiGpu::dropBindingSets()
{
    for (auto& [key, set] : bindingSets_)
        delete set;
    bindingSets_.clear();
}

QRhiShaderResourceBindings* RhiGpu::newBindings(GpuProgram program, const std::array<RhiTex*, 3>& textures)
{
    const auto stages = QRhiShaderResourceBinding::FragmentStage;
    std::vector<QRhiShaderResourceBinding> list;
    list.push_back(QRhiShaderResourceBinding::uniformBufferWithDynamicOffset(
        0, QRhiShaderResourceBinding::VertexStage, uniformBuffer_, kVertexBlockBytes));
    // With dynamic offsets one set serves many draws that differ only in their uniform data. The
    // range is the shader's declared size, so parameter bytes beyond it are not visible to the
    // shader.
    list.push_back(QRhiShaderResourceBinding::uniformBufferWithDynamicOffset(1, stages, uniformBuffer_,
                                                                             fragmentSizes_[std::size_t(program)]));
    const int count = gpuProgramTextures(program);
    for (int i = 0; i < count; ++i) {
        RhiTex* tex = textures[std::size_t(i)];
        list.push_back(QRhiShaderResourceBinding::sampledTexture(2 + i, stages, tex->texture,
                                                                 tex->nearest ? nearest_ : linear_));
    }
    QRhiShaderResourceBindings* bindings = rhi_->newShaderResourceBindings();
    bindings->setBindings(list.begin(), list.end());
    bindings->create();
    return bindings;
}

QRhiShaderResourceBindings* RhiGpu::layoutBindings(GpuProgram program)
{
    // A reference into the map: a first lookup inserts null, which the assignment below replaces.
    // A pipeline needs only bindings of a compatible layout, so blank textures stand in and it is
    // not tied to the textures of any draw.
    QRhiShaderResourceBindings*& layout = layouts_[int(program)];
    if (!layout)
        layout = newBindings(program, {blank_, blank_, blank_});
    return layout;
}

QRhiShaderResourceBindings* RhiGpu::bindingSet(GpuProgram program, const std::array<RhiTex*, 3>& textures)
{
    // All three textures must be non-null. The filter flags belong to the key because the sampler
    // is fixed in the set: switching a texture to nearest selects another set.
    const BindingKey key{int(program),
                         {textures[0]->texture, textures[1]->texture, textures[2]->texture},
                         {textures[0]->nearest, textures[1]->nearest, textures[2]->nearest}};
    QRhiShaderResourceBindings*& set = bindingSets_[key];
    if (!set)
        set = newBindings(program, textures);
    return set;
}

QRhiGraphicsPipeline* RhiGpu::pipeline(GpuProgram program, bool blend, bool scissor, TextureFormat format)
{
    // Normalised before the key is made, so formats that knownFormat maps together share a
    // pipeline.
    format = knownFormat(format);
    const PipelineKey key{int(program), blend, scissor, int(format)};
    if (auto found = pipelines_.find(key); found != pipelines_.end())
        return found->second;

    QRhiGraphicsPipeline* pipe = rhi_->newGraphicsPipeline();
    QRhiGraphicsPipeline::TargetBlend target;
    target.enable = blend;
    // Blending for premultiplied colour: red 0.25 at alpha 0.5 over red 1.0 gives 0.25 + 1.0 * 0.5
    // = 0.75.
    target.srcColor = QRhiGraphicsPipeline::One;
    target.dstColor = QRhiGraphicsPipeline::OneMinusSrcAlpha;
    target.srcAlpha = QRhiGraphicsPipeline::One;
    target.dstAlpha = QRhiGraphicsPipeline::OneMinusSrcAlpha;
    pipe->setTargetBlends({target});
    pipe->setTopology(QRhiGraphicsPipeline::TriangleStrip);
    pipe->setShaderStages({{QRhiShaderStage::Vertex, *vertexStage_},
                           {QRhiShaderStage::Fragment, fragmentStages_[std::size_t(program)]}});
    QRhiVertexInputLayout input;
    // One corner is two floats, matching the four corners uploaded in executeFrame and drawn as a
    // strip.
    input.setBindings({{2 * sizeof(float)}});
    input.setAttributes({{0, 0, QRhiVertexInputAttribute::Float2, 0}});
    pipe->setVertexInputLayout(input);
    pipe->setShaderResourceBindings(layoutBindings(program));
    // Any pass of this format has a target, and so the format a descriptor.
    if (auto descriptor = passDescriptors_.find(int(format)); descriptor != passDescriptors_.end())
        pipe->setRenderPassDescriptor(descriptor->second);
    // Part of the key because executeFrame sets a scissor only for draws that carry the flag.
    if (scissor)
        pipe->setFlags(QRhiGraphicsPipeline::UsesScissor);
    if (!pipe->create())
        qWarning("GPU: unable to create a pipeline for program %d", int(program));
    // A failed pipeline stays cached: it is not retried every frame.
    pipelines_.emplace(key, pipe);
    return pipe;
}

}  // namespace kvn
